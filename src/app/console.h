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

namespace tavenra::display {
class RoomDisplay;
}
namespace tavenra::ui {
class CameraPage;
class DisplayDialog;
class ConferencePage;
class IdentityDialog;
class ListImportDialog;
class LoginDialog;
class MainWindow;
class MessageBoxNotifier;
class NetworkDialog;
class NumberingDialog;
class ParticipantPage;
class PasswordDialog;
class ProjectionWindow;
class RecordsWindow;
class RulesDialog;
class SeatPlanView;
class SignInWindow;
class SpeakersWindow;
class SpeechModeDialog;
class Splash;
class VotingPage;
}  // namespace tavenra::ui

namespace tavenra::app {

struct ConsoleOptions {
    QString appDir;                 // empty: the program's folder
    QStringList serialPorts;        // the COM1..COM24 search list
    bool serialPortsGiven = false;  // false: TAVENRA_SERIAL_PORTS or the machine's devices
    Notifier *notifier = nullptr;   // null: message boxes
    TimeSource *time = nullptr;     // null: the real clock
    // null: the serial port and the UDP socket (a test gives a simulated central unit's)
    link::SerialTransport *serial = nullptr;
    link::UdpTransport *udp = nullptr;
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

    ui::MainWindow *mainWindow() { return main_.get(); }
    ui::ConferencePage *conferencePage() { return conferencePage_; }
    ui::CameraPage *cameraPage() { return cameraPage_; }
    ui::VotingPage *votingPage() { return votingPage_; }
    ui::SpeechModeDialog *speechModeDialog() { return speechModeDialog_.get(); }
    ui::LoginDialog *loginDialog() { return loginDialog_.get(); }
    ui::ProjectionWindow *projection() { return projection_.get(); }
    ui::SignInWindow *signInWindow() { return signInWindow_.get(); }
    ui::RecordsWindow *recordsWindow() { return records_.get(); }
    ui::RulesDialog *rulesDialog() { return rules_.get(); }
    display::RoomDisplay &roomDisplay() { return *display_; }

signals:
    // The shutdown sequence has run; the program may end.
    void finished();

private:
    void createMainWindow();
    void createPages();
    void createDialogs();
    void wireConferencePage();
    void closeDown();
    void showLogin();
    // Qt's own texts (the standard buttons) in the language of the start.
    void loadQtTranslations();

    ConsoleOptions options_;
    std::unique_ptr<ui::MessageBoxNotifier> boxes_;
    Notifier *notifier_ = nullptr;
    std::unique_ptr<RealTime> realTime_;
    // Every plain pause shows the busy cursor.
    BusyTime busyTime_;
    TimeSource &time_;
    std::unique_ptr<link::QtSerialTransport> qtSerial_;
    std::unique_ptr<link::QtUdpTransport> qtUdp_;
    link::SerialTransport &serial_;
    link::UdpTransport &udp_;
    std::unique_ptr<core::Core> core_;
    // Reads Core's owners: made after Core, gone before it.
    std::unique_ptr<display::RoomDisplay> display_;
    std::unique_ptr<QTranslator> qtTexts_;

    std::unique_ptr<ui::MainWindow> main_;
    // The pages are owned by the main window.
    ui::ConferencePage *conferencePage_ = nullptr;
    ui::CameraPage *cameraPage_ = nullptr;
    ui::ParticipantPage *participantPage_ = nullptr;
    ui::VotingPage *votingPage_ = nullptr;
    // Owned by the conference page.
    ui::SeatPlanView *seatPlan_ = nullptr;
    std::unique_ptr<ui::SpeechModeDialog> speechModeDialog_;
    std::unique_ptr<ui::NumberingDialog> numberingDialog_;
    std::unique_ptr<ui::LoginDialog> loginDialog_;
    std::unique_ptr<ui::NetworkDialog> networkDialog_;
    std::unique_ptr<ui::IdentityDialog> identityDialog_;
    std::unique_ptr<ui::ProjectionWindow> projection_;
    std::unique_ptr<ui::PasswordDialog> passwordDialog_;
    std::unique_ptr<ui::SignInWindow> signInWindow_;
    std::unique_ptr<ui::RecordsWindow> records_;
    std::unique_ptr<ui::RulesDialog> rules_;
    std::unique_ptr<ui::ListImportDialog> listImport_;
    std::unique_ptr<ui::SpeakersWindow> speakers_;
    std::unique_ptr<ui::DisplayDialog> displayDialog_;
    std::unique_ptr<ui::Splash> splash_;
};

}  // namespace tavenra::app
