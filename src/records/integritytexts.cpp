/*
 * Puts the result of a meeting's check into Chinese or English words, in three lengths: a row's
 * name, a short status and a full explanation. The two longer forms call rowName, which gets the
 * table's name from tableName; the explanation also prints the seal's key through keyText. Nothing
 * is checked again here: the Integrity passed in decides the wording, and its state says which of
 * its other fields mean something. No state is kept between calls.
 */
#include "records/integritytexts.h"

#include "base/counted.h"
#include "records/minisign.h"

namespace tavenra::records {

namespace {

// These are the SQL names, left untranslated so that a reader can type them into a query. The
// switch has no default, which lets a compiler point out a Table value without a name; "?" covers
// a value outside the enum.
const char *tableName(Table table)
{
    switch (table) {
    case Table::Meetings:
        return "meetings";
    case Table::Votes:
        return "votes";
    case Table::VoteAnswers:
        return "vote_answers";
    case Table::Roster:
        return "roster";
    case Table::Events:
        return "events";
    case Table::Seals:
        return "seals";
    }
    return "?";
}

// idText reads eight bytes whatever the array's length, so the size is tested before it is called.
// An empty id, as in a result without a seal, gives "?". The key bytes stay unset because idText
// does not use them.
QString keyText(const QByteArray &id)
{
    PublicKey k;
    k.id = id;
    return id.size() == KeyIdSize ? k.idText() : QStringLiteral("?");
}

}  // namespace

// What the keys mean depends on the table: vote and unit for answers, event and unit for the
// roster. Other tables have a single row id in key1, and key2 is ignored: Table::Events with 12
// and 0 gives "events row 12".
QString rowName(const Texts &t, Table table, qint64 key1, qint64 key2)
{
    const QString name = QLatin1String(tableName(table));
    switch (table) {
    case Table::VoteAnswers:
        return t.text("%1（表决 %2，话筒 %3）", "%1 (vote %2, unit %3)")
            .arg(name)
            .arg(key1)
            .arg(key2);
    case Table::Roster:
        return t.text("%1（事件 %2，话筒 %3）", "%1 (event %2, unit %3)")
            .arg(name)
            .arg(key1)
            .arg(key2);
    default:
        return t.text("%1 表第 %2 行", "%1 row %2").arg(name).arg(key1);
    }
}

// Broken is the one state that reads the table and keys; in the others they may still hold their
// defaults.
QString integrityText(const Texts &t, const Integrity &i)
{
    switch (i.state) {
    case Integrity::State::Intact:
        return t.text("完好", "Intact");
    case Integrity::State::AfterTheFact:
        return t.text("事后封存", "Sealed after the fact");
    case Integrity::State::Unsealed:
        return t.text("未封存", "Not sealed");
    case Integrity::State::OtherKey:
        return t.text("他人密钥封存", "Sealed by another key");
    case Integrity::State::Broken:
        return t.text("损坏：", "Broken at ") + rowName(t, i.table, i.key1, i.key2);
    case Integrity::State::Unreadable:
        return t.text("无法检查", "Cannot be checked");
    }
    return QString();
}

QString integrityDetails(const Texts &t, const Integrity &i)
{
    // Worked out for whatever state is given, although the Broken texts alone use it. An intact
    // result gives "events row 0" here, which is never shown.
    const QString row = rowName(t, i.table, i.key1, i.key2);
    const QString sealed = Texts::dateTime(i.sealedAt);
    const QString events = t.english() ? counted(i.head.events, "event", "events")
                                       : QStringLiteral("%1 条事件").arg(i.head.events);
    const QString head = hexOf(i.head.hash);
    // Follows the closing parenthesis of the sealing time, so the English text brings its own
    // leading space. It is empty once the signature was checked, and %4 then vanishes from the
    // sentence.
    const QString unchecked =
        i.sealChecked ? QString()
                      : t.text("（没有公钥，封印的签名未核对）",
                               " (no public key: the seal's signature was not checked)");
    switch (i.state) {
    case Integrity::State::Intact:
        // The five strings go in through one arg call, which replaces the markers in a single
        // pass, so text already inserted is not searched for markers again.
        return t
            .text("完好：%1，会议结束时以密钥 %2 封存（%3）%4。链头 %5。",
                  "Intact: %1, sealed at its end with key %2 (%3)%4. Chain head %5.")
            .arg(events, keyText(i.sealKeyId), sealed, unchecked, head);
    case Integrity::State::AfterTheFact:
        // The first half gives the reason for the late seal, chosen by chainedLate. It has no
        // markers: arg belongs to the second half alone.
        return (i.chainedLate ? t.text("由早期版本记录，升级时补链；",
                                       "Recorded by an earlier version and chained when "
                                       "it was upgraded; ")
                              : t.text("会议结束时未封存（软件未正常关闭或当时没有可用密钥）；",
                                       "Not sealed at its end (the console did not close, or had "
                                       "no usable key then); ")) +
               t.text("%1，事后以密钥 %2 封存（%3）%4，此后未被改动。链头 %5。",
                      "%1, sealed after the fact with key %2 (%3)%4, and unchanged since. Chain "
                      "head %5.")
                   .arg(events, keyText(i.sealKeyId), sealed, unchecked, head);
    case Integrity::State::Unsealed:
        return t
            .text("链条完整，%1，但尚未封存（会议进行中，或没有可用密钥）。链头 %2。",
                  "The chain holds, %1, but nothing is sealed (the meeting is running, or "
                  "there was no usable key). Chain head %2.")
            .arg(events, head);
    case Integrity::State::OtherKey:
        return t
            .text("各行与封印一致，但封印所用密钥 %1 不是所给的公钥。",
                  "The rows match the seal, but it was made with key %1, not with the public "
                  "key given.")
            .arg(keyText(i.sealKeyId));
    case Integrity::State::Broken:
        // Faults with a wording of their own return from this inner switch. Changed and None leave
        // it and share the texts below, which depend on the table.
        switch (i.fault) {
        case Integrity::Fault::NoLink:
            return t
                .text("损坏：%1不在链中，是后来插入的。",
                      "Broken: %1 has no link in the chain: it was inserted.")
                .arg(row);
        case Integrity::Fault::Missing:
            return t.text("损坏：封存后 %1被删除了。", "Broken: %1 was removed after the seal.")
                .arg(row);
        case Integrity::Fault::Added:
            return t.text("损坏：%1是封存后加入的。", "Broken: %1 was added after the seal.")
                .arg(row);
        case Integrity::Fault::SealChanged:
            return t
                .text("损坏：封印 %1与其签名不符，被改动或替换过。",
                      "Broken: the seal, %1, does not match its signature: it was changed or "
                      "replaced.")
                .arg(row);
        case Integrity::Fault::ChainRewritten:
            return t
                .text("损坏：链条未终止于封存时的链头，%1及之前的事件被改写过。",
                      "Broken: the chain does not end at the sealed head: the events up to %1 "
                      "were rewritten.")
                .arg(row);
        case Integrity::Fault::Changed:
        case Integrity::Fault::None:
            break;
        }
        // Events are linked to one another, so a mismatch at row 12 may also come from a removed
        // row 11. The text therefore names both possibilities instead of blaming the row itself.
        if (i.table == Table::Events)
            return t
                .text("损坏：%1与链不符：该行被改动，或其前面有行被删除、插入或移动。",
                      "Broken: %1 does not fit the chain: it was changed, or a row before it "
                      "was removed, inserted or moved.")
                .arg(row);
        return t.text("损坏：封存后 %1被改动了。", "Broken: %1 was changed after the seal.")
            .arg(row);
    case Integrity::State::Unreadable:
        return t.text("无法检查：%1", "Cannot be checked: %1").arg(i.error);
    }
    return QString();
}

}  // namespace tavenra::records
