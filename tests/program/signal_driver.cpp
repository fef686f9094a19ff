// The program as it starts from its launcher, with a user's first action scripted: once the
// window is up it opens one dialog or box and prints "shown" when a window of the class
// asked for is on screen. program_signals_test then ends it with a signal.
//   sonagrove-signal-driver CASE CLASS FOLDER
// FOLDER receives a user picture; the settings remember it as the last folder.
#include "annotations/VowelTargetList.h"
#include "app/MainWindow.h"
#include "app/ProductNames.h"
#include "app/Startup.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "settings/SettingsPersistence.h"
#include "ui/ControlPanel.h"
#include "ui/MiscPage.h"
#include "ui/SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

namespace {

void Trigger(MainWindow& window, const char* action)
{
    if (auto* found = window.findChild<QAction*>(QLatin1String(action)))
        found->trigger();
    else
        std::fprintf(stderr, "driver: no action %s\n", action);
}

void Click(MainWindow& window, const char* button)
{
    if (auto* found = window.findChild<QPushButton*>(QLatin1String(button)))
        found->click();
    else
        std::fprintf(stderr, "driver: no button %s\n", button);
}

// Calls action once, from the event loop, as soon as ready() holds.
void When(std::function<bool()> ready, std::function<void()> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(50);
}

SettingsDialog* OpenSettingsDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<SettingsDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

const std::map<QString, std::function<void(MainWindow&)>>& Openers()
{
    static const std::map<QString, std::function<void(MainWindow&)>> openers = {
        {"settings", [](MainWindow& w) { Trigger(w, "actionSettings"); }},
        {"soundCardTest",
         [](MainWindow& w) {
             When([] { return OpenSettingsDialog() && !OpenSettingsDialog()->Busy(); },
                  [] { OpenSettingsDialog()->findChild<MiscPage*>()->TestButton()->click(); });
             Trigger(w, "actionSettings");
         }},
        {"about", [](MainWindow& w) { Trigger(w, "actionAbout"); }},
        {"rescaleWizard",
         [](MainWindow& w) { w.Panel()->StartRescale(UserPicture1, CalibrationAxis::Horizontal); }},
        {"putText", [](MainWindow& w) { Click(w, "drawText"); }},
        {"colourChooser", [](MainWindow& w) { Click(w, "pictureColour0"); }},
        {"saveSession", [](MainWindow& w) { Trigger(w, "actionSaveSession"); }},
        {"openRecording", [](MainWindow& w) { Trigger(w, "actionOpenRecording"); }},
        {"export", [](MainWindow& w) { Trigger(w, "actionExportChart"); }},
        {"targetsLoad",
         [](MainWindow& w) {
             Trigger(w, "actionTargets");
             When([] { return true; },
                  [] {
                      for (QWidget* widget : QApplication::topLevelWidgets()) {
                          if (auto* load = widget->findChild<QPushButton*>(QStringLiteral("loadTargets")))
                              load->click();
                      }
                  });
         }},
        // Its folder is taken as the last one; it is the one set already.
        {"messageBox",
         [](MainWindow& w) {
             w.OpenRecording(QString::fromStdString(Settings().LastFolder) + QStringLiteral("/missing.wav"));
         }},
        {"exitBox", [](MainWindow& w) { Trigger(w, "actionExit"); }},
        // A target not saved in a session: Exit asks first.
        {"exitQuestion",
         [](MainWindow& w) {
             VowelTarget target;
             target.label = "a";
             target.f1 = 700;
             target.f2 = 1200;
             target.count = 10;
             w.Chart()->Targets().Add(target);
             Trigger(w, "actionExit");
         }},
    };
    return openers;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ProductName));
    if (argc != 4 || !Openers().count(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: sonagrove-signal-driver CASE CLASS FOLDER\n");
        return 2;
    }
    const auto opener = Openers().at(QString::fromLocal8Bit(argv[1]));
    const QByteArray shownClass = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);

    // What a user would have set up before: a picture of their own, drawings shown. A
    // settings file that cannot be written stays as it is.
    const QString picture = folder + QStringLiteral("/picture.png");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(picture);
    Settings().UserPicFile[0] = picture.toStdString();
    Settings().ShowPicture[UserPicture1] = true;
    Settings().DrawShow = true;
    SaveSettings();

    When([] { return TheMainWindow() && TheMainWindow()->Chart() && TheMainWindow()->isVisible(); },
         [opener, folder] {
             // Changed in this session only: found in the file when the end saved it.
             Settings().LastFolder = folder.toStdString();
             opener(*TheMainWindow());
         });
    When(
        [shownClass] {
            // Put Text and the rescale wizard are inside the window on Wayland.
            for (QWidget* widget : QApplication::allWidgets()) {
                if (widget->isVisible() && widget->inherits(shownClass.constData()))
                    return true;
            }
            return false;
        },
        [] {
            std::printf("shown\n");
            std::fflush(stdout);
        });
    return RunSonagrove();
}
