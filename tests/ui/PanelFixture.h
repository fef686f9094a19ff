#pragma once

#include "annotations/UndoStack.h"
#include "app/ChartFailures.h"
#include "messages/Messages.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "support/RecordingPresenter.h"
#include "ui/ControlPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Runs action on the next modal dialog of type D once it is up. The watch ends with the
// object, so an action that never ran cannot fire into a later test.
class OnModal {
public:
    template <class D>
    static std::unique_ptr<OnModal> Of(std::function<void(D*)> action)
    {
        auto watch = std::make_unique<OnModal>();
        QTimer* timer = &watch->timer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                timer->stop();
                action(dialog);
            }
        });
        timer->start();
        return watch;
    }

private:
    QTimer timer;
};

// A main window with the real menu texts, the control panel at (8, 8) and a chart whose
// canvas is 800 x 600 pixels.
struct PanelWorld {
    static constexpr int CanvasWidth = 800;
    static constexpr int CanvasHeight = 600;

    QMainWindow window;
    QWidget* client = nullptr;
    ControlPanel* panel = nullptr;
    ChartView* chart = nullptr;
    QMenu* general = nullptr;
    QMenu* edit = nullptr;
    QMenu* help = nullptr;
    QAction* settingsAction = nullptr;
    QAction* restoreAction = nullptr;
    QAction* exitAction = nullptr;
    RecordingPresenter presenter;
    QTemporaryDir dir;

    // beforeStart edits the settings as if they had been loaded at start-up.
    explicit PanelWorld(const std::function<void(PanelWorld&)>& beforeStart = {})
    {
        Settings() = AppSettings();
        Settings().LastFolder = dir.path().toStdString();   // file dialogs open in this world's folder
        if (beforeStart)
            beforeStart(*this);
        AppUndoStack().Clear();
        SetMessagePresenter(&presenter);

        general = window.menuBar()->addMenu("&General");
        settingsAction = general->addAction("Settings...");
        restoreAction = general->addAction("Restore default colors");
        general->addSeparator();
        exitAction = general->addAction("E&xit");
        edit = window.menuBar()->addMenu("&Edit");
        edit->addAction("&Undo\tCtrl+Z");
        help = window.menuBar()->addMenu("&Help");
        help->addAction("Help...");
        help->addAction("&About ...");

        client = new QWidget(&window);
        window.setCentralWidget(client);
        window.resize(1200, 760);
        SetMessageMainWindow(&window);

        panel = new ControlPanel(client);
        // What the main window does with the panel's request.
        QObject::connect(panel, &ControlPanel::drawingMenusEnabled, &window, [this](bool enable) {
            for (QAction* action : {edit->menuAction(), help->menuAction(), settingsAction, restoreAction})
                action->setEnabled(enable);
        });
        const int left = panel->width() + 16;
        chart = new ChartView(client, QRect(left, 0, CanvasWidth + ChartView::MarginLeft,
                                            CanvasHeight + ChartView::MarginBottom));
        chart->SetFailureHandler(ShowChartFailure);   // as the shell does
        panel->AttachChart(chart);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the test window was not exposed");
    }

    ~PanelWorld()
    {
        delete panel;
        AppUndoStack().Clear();
        SetMessagePresenter(nullptr);
        SetMessageMainWindow(nullptr);
    }

    template <class T>
    T* Find(const char* name) const
    {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    // A left click at chart client pixel (x, y); the chart window draws a one-pixel edge
    // around its client area.
    void ClickChart(int x, int y)
    {
        QTest::mouseClick(chart->ChartWidget(), Qt::LeftButton, {}, QPoint(x + 1, y + 1));
    }

    // A small picture file that loads, set as user picture k.
    QString UseUserPicture(int k, bool shown)
    {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 10; x < 110; ++x)
            image.setPixel(x, 45, qRgb(0, 0, 0));
        const QString path = dir.filePath(QString("user%1.png").arg(k));
        image.save(path);
        Settings().UserPicFile[k] = path.toStdString();
        Settings().ShowPicture[UserPicture1 + k] = shown;
        panel->AttachChart(chart);
        return path;
    }

    // What the chart window shows now.
    QImage ChartImage() const
    {
        QImage image(chart->ChartWidget()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart->PaintChart(painter);
        return image;
    }
};
