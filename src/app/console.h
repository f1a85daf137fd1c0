#pragma once

#include "app/busytime.h"
#include "base/notifier.h"
#include "base/time.h"
#include "core/core.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QTranslator;

namespace tavenra::ui {
class CameraPage;
class ConferencePage;
class MessageBoxNotifier;
class TfrmMain;
class TfrnModelSet;
class TfrmFenPeiAddr;
class TForm13;
class TfrmUDPconect;
class Tfrmshenfenset;
class TForm16;
class TForm17;
class TfrmQianDao;
class TfrmListImport;
class TfrmRules;
class TWelCome;
class RecordsWindow;
class ParticipantPage;
class VotingPage;
}  // namespace tavenra::ui

namespace tavenra::app {

struct ConsoleOptions {
    QString appDir;                 // empty: the program's folder
    QStringList serialPorts;        // the COM1..COM24 search list
    bool serialPortsGiven = false;  // false: TAVENRA_SERIAL_PORTS or the machine's devices
    Notifier *notifier = nullptr;   // null: message boxes
    TimeSource *time = nullptr;     // null: the real clock
};

// The composition root: the real clock and transports, the windowless Core, and every window
// created once, in order, each connected to the part of Core it shows. Core runs the
// start-up and, when the main window closes, the shutdown.
class Console : public QObject {
    Q_OBJECT
public:
    explicit Console(ConsoleOptions options, QObject *parent = nullptr);
    ~Console() override;

    // Creates the windows, runs the start-up and shows the main window. Returns when the
    // search is over; the event loop does the rest.
    void start();
    // The system asked the console to stop: messages no longer wait for the operator.
    void stopAsked();

    core::Core &core() { return *core_; }
    link::SerialTransport &serial() { return serial_; }
    link::UdpTransport &udp() { return udp_; }
    Notifier &notifier() { return *notifier_; }

    ui::TfrmMain *mainWindow() { return main_.get(); }
    ui::ConferencePage *conferencePage() { return conferencePage_; }
    ui::CameraPage *cameraPage() { return cameraPage_; }
    ui::ParticipantPage *participantPage() { return participantPage_; }
    ui::VotingPage *votingPage() { return votingPage_; }
    ui::TfrnModelSet *speechModeDialog() { return modelSet_.get(); }
    ui::TfrmFenPeiAddr *numberingDialog() { return fenPeiAddr_.get(); }
    ui::TForm13 *loginDialog() { return form13_.get(); }
    ui::TfrmUDPconect *networkDialog() { return udpConect_.get(); }
    ui::Tfrmshenfenset *identityDialog() { return shenfenset_.get(); }
    ui::TForm16 *projection() { return form16_.get(); }
    ui::TForm17 *passwordDialog() { return form17_.get(); }
    ui::TfrmQianDao *signInDialog() { return qianDao_.get(); }
    ui::RecordsWindow *recordsWindow() { return records_.get(); }
    ui::TfrmRules *rulesDialog() { return rules_.get(); }
    ui::TfrmListImport *listImportDialog() { return listImport_.get(); }

signals:
    // The shutdown sequence has run; the program may end.
    void finished();

private:
    void createMainWindow();
    void createPages();
    void createDialogs();
    void wireConferencePage();
    void FormClose();
    void Timer4Timer();
    // Qt's own texts (the standard buttons) in the language of the start.
    void loadQtTranslations();

    ConsoleOptions options_;
    std::unique_ptr<ui::MessageBoxNotifier> boxes_;
    Notifier *notifier_ = nullptr;
    std::unique_ptr<RealTime> realTime_;
    // Every plain pause shows the busy cursor.
    BusyTime busyTime_;
    TimeSource &time_;
    link::QtSerialTransport serial_;
    link::QtUdpTransport udp_;
    std::unique_ptr<core::Core> core_;
    std::unique_ptr<QTranslator> qtTexts_;

    std::unique_ptr<ui::TfrmMain> main_;
    // The pages are owned by the main window.
    ui::ConferencePage *conferencePage_ = nullptr;
    ui::CameraPage *cameraPage_ = nullptr;
    ui::ParticipantPage *participantPage_ = nullptr;
    ui::VotingPage *votingPage_ = nullptr;
    std::unique_ptr<ui::TfrnModelSet> modelSet_;
    std::unique_ptr<ui::TfrmFenPeiAddr> fenPeiAddr_;
    std::unique_ptr<ui::TForm13> form13_;
    std::unique_ptr<ui::TfrmUDPconect> udpConect_;
    std::unique_ptr<ui::Tfrmshenfenset> shenfenset_;
    std::unique_ptr<ui::TForm16> form16_;
    std::unique_ptr<ui::TForm17> form17_;
    std::unique_ptr<ui::TfrmQianDao> qianDao_;
    std::unique_ptr<ui::RecordsWindow> records_;
    std::unique_ptr<ui::TfrmRules> rules_;
    std::unique_ptr<ui::TfrmListImport> listImport_;
    std::unique_ptr<ui::TWelCome> splash_;
};

}  // namespace tavenra::app
