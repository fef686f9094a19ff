/*
 * Builds the panel of picture rows and drawing buttons and carries their clicks to the global
 * Settings() and to the attached chart. The constructor creates the widgets, gives them icons and
 * then fills them from the settings; AttachChart supplies the chart later, and until then the
 * handlers skip the chart's part. Handlers that change what is shown store the setting first and
 * then ask the chart to recompose or refresh. Rows are indexed by layer and user pictures by k,
 * where layer = UserPicture1 + k.
 */
#include "ui/ControlPanel.h"

#include "annotations/UndoStack.h"
#include "messages/Messages.h"
#include "chart/ChartView.h"
#include "pictures/PictureFile.h"
#include "ui/Buttons.h"
#include "ui/ColourChooser.h"
#include "ui/ColourSwatch.h"
#include "ui/EnableControls.h"
#include "ui/FileChooser.h"
#include "ui/PictureName.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

#include <iterator>
#include <QProxyStyle>
#include <QPushButton>

#include <algorithm>
#include <string>

namespace {

// Lower limit for the width of the name column; BuildPictures widens it when a name needs more.
constexpr int MinimumNameWidth = 125;
// Taken off a name button's width before the file name is fitted: a button 125 wide leaves 113 for
// the text.
constexpr int NameMargin = 12;
// Added to the icon's width when a row carries the warning sign: with a 16 pixel icon the mark
// takes 20 more, so 113 shrinks to 93.
constexpr int MarkSpacing = 4;
constexpr QSize ColourButtonSize{22, 20};
constexpr QSize RescaleButtonSize{22, 20};
constexpr QSize ToolButtonSize{28, 26};
constexpr QSize NarrowToolButtonSize{18, 26};
constexpr QSize ResetButtonSize{60, 48};
constexpr QSize SmallIconSize{14, 14};
constexpr QSize ToolIconSize{20, 20};

// Stored untranslated and passed through tr() where it is used, as a static initialiser runs
// before a translator can be installed.
const char* const PictureColourTip =
    QT_TRANSLATE_NOOP("ControlPanel", "Used only if multiple pictures active; \"O\" - use original colors");

// A picture layer's name as the panel shows it.
QString LayerName(int layer)
{
    // The index is not checked here, so the layer must lie from 0 to PictureLayerCount - 1.
    return QCoreApplication::translate("PictureLayers", PictureLayerNames[layer]);
}

// The panel's tooltips come up sooner than the desktop's usual delay.
class QuickTooltipStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The delay is in milliseconds. Every other hint must still go to the base style, or the
        // buttons would lose the desktop's behaviour.
        if (hint == SH_ToolTip_WakeUpDelay)
            return 350;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QSize size)
{
    QPushButton* button = MakePushButton(parent, name, caption);
    // A default QSize() counts as empty and leaves the size to the layout or to the caller, as for
    // the user pictures' name buttons, which get a fixed width alone.
    if (!size.isEmpty())
        button->setFixedSize(size);
    return button;
}

// A click on such a button flips its state before clicked is emitted, so handlers read the new
// state.
QPushButton* MakeToggle(QWidget* parent, const QString& name, const QString& caption, QSize size)
{
    QPushButton* button = MakeButton(parent, name, caption, size);
    button->setCheckable(true);
    return button;
}

// The icons, loaded once for the whole run. An icon that renders nothing counts as missing.
struct PanelIcons {
    QIcon rescaleX, rescaleY, show, enable, text, clearColour, clearAll, save, voiceMark, voiceDraw, captureVowel;
    // True when every icon rendered. AssignIcons needs all of them, so the panel shows either
    // icons or captions and not a mixture.
    bool complete = false;
};

// The icons load at the first call, which must come after the application object exists because
// the check renders pixmaps.
const PanelIcons& Icons()
{
    static const PanelIcons icons = [] {
        PanelIcons set;
        bool all = true;
        auto load = [&all](const char* file) {
            QIcon icon(QStringLiteral(":/ui/icons/") + QString::fromUtf8(file));
            // A QIcon made from a file name is not null even if the file cannot be read, so a
            // pixmap is rendered to find out.
            if (icon.isNull() || icon.pixmap(ToolIconSize).isNull())
                all = false;
            return icon;
        };
        set.rescaleX = load("scale-x.svg");
        set.rescaleY = load("scale-y.svg");
        set.show = load("show.svg");
        set.enable = load("draw.svg");
        set.text = load("text.svg");
        set.clearColour = load("clear-colour.svg");
        set.clearAll = load("clear-all.svg");
        set.save = load("save.svg");
        set.voiceMark = load("voice-mark.svg");
        set.voiceDraw = load("voice-draw.svg");
        set.captureVowel = load("capture-vowel.svg");
        set.complete = all;
        return set;
    }();
    return icons;
}

void ShowImageLoadError(const std::string& path)
{
    ShowMessage(MessageMainWindow(), MsgOk | MsgIconError,
                QCoreApplication::translate("Messages", "Image Load Error"),
                QCoreApplication::translate("Messages", "Failed to load image %1").arg(QString::fromStdString(path)));
}

} // namespace

ControlPanel::ControlPanel(QWidget* mainWindow) : QWidget(mainWindow)
{
    setObjectName("controlPanel");

    auto* pictures = new QGroupBox(tr("Pictures"), this);
    auto* pictureGrid = new QGridLayout(pictures);
    pictureGrid->setHorizontalSpacing(6);
    pictureGrid->setVerticalSpacing(3);
    BuildPictures(pictureGrid);

    auto* drawing = new QGroupBox(tr("Mouse && voice drawing"), this);
    auto* drawingGrid = new QGridLayout(drawing);
    drawingGrid->setHorizontalSpacing(4);
    drawingGrid->setVerticalSpacing(4);
    BuildDrawing(drawingGrid);

    resetSoundCard = MakePushButton<WrappingButton>(this, "resetSoundCard", tr("Reset sound card"), this,
                                                    &ControlPanel::resetSoundCardClicked);
    resetSoundCard->setFixedSize(ResetButtonSize);
    resetSoundCard->setToolTip(tr("Use when something is wrong with voice capture"));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(drawing);
    bottom->addWidget(resetSoundCard, 0, Qt::AlignVCenter);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictures);
    layout->addLayout(bottom);
    // Ties the panel to its size hint, so it grows or shrinks with its contents and cannot be
    // resized otherwise.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both calls reach into the rows and buttons made above, so they must come after BuildPictures
    // and BuildDrawing.
    AssignIcons();
    InitialiseState();

    // A widget does not take ownership of a style set on it, so the panel becomes the parent of
    // this one instance shared by the buttons. The loop sees just the buttons that already exist;
    // one created later would keep the usual delay.
    tooltipStyle = new QuickTooltipStyle;
    tooltipStyle->setParent(this);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setStyle(tooltipStyle);

    adjustSize();
    move(Margin, Margin);
}

// Grid row 0 holds the headers and layer n sits in row n + 1. Below them come a thin empty row and
// the save button. Three kinds of row exist: built-in pictures with a read-only name, user
// pictures with a name button that loads a file, and the remaining layers with a plain label.
void ControlPanel::BuildPictures(QGridLayout* grid)
{
    // Wide enough for the longest built-in name and the user rows' caption in the current
    // font (whichever language they are in).
    int longest = fontMetrics().horizontalAdvance(tr("Load your own"));
    for (int layer = 0; layer < UserPicture1; ++layer)
        longest = std::max(longest, fontMetrics().horizontalAdvance(LayerName(layer)));
    // The 20 pixels are room for the frame around the text: a longest name of 110 gives 130, while
    // one of 90 stays at the minimum of 125.
    const int nameWidth = std::max(MinimumNameWidth, longest + 20);
    int row = 0;
    // The lambda reads row by reference, so the headers must be placed while it is still 0.
    auto header = [&](const QString& text, int column, int span) {
        grid->addWidget(new QLabel(text, this), row, column, 1, span, Qt::AlignCenter);
    };
    header(tr("Show"), 0, 1);
    header(tr("Picture"), 1, 1);
    header(tr("Color"), 2, 1);
    header(tr("Rescale"), 3, 2);

    for (int layer = 0; layer < PictureLayerCount; ++layer) {
        ++row;
        Row& r = rows[layer];
        r.show = new ShowBox(this);
        r.show->setObjectName(QString("showPicture%1").arg(layer));
        r.show->setAccessibleName(tr("Show %1").arg(LayerName(layer)));
        // Connected to clicked and not to toggled: setChecked does not emit clicked, so the code
        // that brings the ticks up to date does not run ShowClicked and recompose the chart.
        connect(r.show, &QCheckBox::clicked, this, [this, layer](bool checked) { ShowClicked(layer, checked); });
        grid->addWidget(r.show, row, 0, Qt::AlignCenter);

        if (layer < UserPicture1) {
            auto* name = new QLineEdit(LayerName(layer), this);
            name->setObjectName(QString("pictureName%1").arg(layer));
            name->setReadOnly(true);
            name->setAlignment(Qt::AlignHCenter);
            name->setFixedWidth(nameWidth);
            name->setCursorPosition(0);
            // The pictures carry no caption of their own: their source is told here and in full
            // in the About box.
            static const char* const Sources[] = {
                QT_TR_NOOP("Source: emuR isol, one male speaker (see Help > About)"),
                QT_TR_NOOP("Source: Grosjean 1995 via Tableau IV.11, spoken (see Help > About)"),
                QT_TR_NOOP("Source: Delattre et al. 1952, heard (see Help > About)")};
            // Sources is indexed by layer, so adding a built-in picture without a source text
            // stops the build here instead of reading past the array.
            static_assert(std::size(Sources) == UserPicture1);
            name->setToolTip(tr(Sources[layer]) + QLatin1Char('\n')
                             + tr("A symbol at a side of the picture with an arrow and a number: that vowel's "
                                  "F2 (the number, in Hz) lies beyond the picture's edge."));
            r.name = name;
            grid->addWidget(name, row, 1);
        } else if (layer <= UserPicture3) {
            const int k = layer - UserPicture1;
            QPushButton* name = MakeButton(this, QString("loadPicture%1").arg(k), tr("Load your own"), QSize());
            name->setFixedWidth(nameWidth);
            connect(name, &QPushButton::clicked, this, [this, k] { LoadUserPicture(k); });
            r.name = name;
            grid->addWidget(name, row, 1);
        } else {
            auto* name = new QLabel(LayerName(layer), this);
            r.name = name;
            grid->addWidget(name, row, 1);
        }

        r.colour = MakeButton(this, QString("pictureColour%1").arg(layer), QString(), ColourButtonSize);
        r.colour->setAccessibleName(tr("Color of %1").arg(LayerName(layer)));
        // The same limit as offerOwnColours in ChangeColour: the tip about original colours
        // belongs to the layers whose dialog offers them.
        if (layer <= UserPicture3) {
            r.colour->setToolTip(tr(PictureColourTip));
            r.colour->setAccessibleDescription(tr(PictureColourTip));
        }
        connect(r.colour, &QPushButton::clicked, this, [this, layer] { ChangeColour(layer); });
        grid->addWidget(r.colour, row, 2, Qt::AlignCenter);

        // Built-in pictures and the layers after the user pictures get no scale buttons, so code
        // using rescaleX and rescaleY must keep to the user rows.
        if (layer >= UserPicture1 && layer <= UserPicture3) {
            const int k = layer - UserPicture1;
            r.rescaleX = MakeButton(this, QString("rescaleX%1").arg(k), "X", RescaleButtonSize);
            r.rescaleX->setToolTip(tr("Set horizontal scale"));
            connect(r.rescaleX, &QPushButton::clicked, this,
                    [this, layer] { StartRescale(layer, CalibrationAxis::Horizontal); });
            r.rescaleY = MakeButton(this, QString("rescaleY%1").arg(k), "Y", RescaleButtonSize);
            r.rescaleY->setToolTip(tr("Set vertical scale"));
            connect(r.rescaleY, &QPushButton::clicked, this,
                    [this, layer] { StartRescale(layer, CalibrationAxis::Vertical); });
            grid->addWidget(r.rescaleX, row, 3, Qt::AlignCenter);
            grid->addWidget(r.rescaleY, row, 4, Qt::AlignCenter);
        }
    }

    ++row;
    saveCombined = MakeButton(this, "saveCombined", tr("Save current combined picture as..."), QSize());
    connect(saveCombined, &QPushButton::clicked, this, &ControlPanel::SaveCombined);
    grid->setRowMinimumHeight(row, 4);
    ++row;
    // Spans all five columns, since the "Rescale" header covers columns 3 and 4.
    grid->addWidget(saveCombined, row, 0, 1, 5);
}

void ControlPanel::BuildDrawing(QGridLayout* grid)
{
    drawShow = MakeToggle(this, "drawShow", tr("Show"), ToolButtonSize);
    drawShow->setToolTip(tr("Show/hide mouse drawings"));
    drawEnable = MakeToggle(this, "drawEnable", tr("Enb"), ToolButtonSize);
    drawEnable->setToolTip(tr("Enable drawing with mouse"));
    drawColour = MakeButton(this, "drawColour", QString(), ToolButtonSize);
    drawColour->setToolTip(tr("Color"));
    drawColour->setAccessibleName(tr("Color"));
    drawText = MakeButton(this, "drawText", tr("Text"), ToolButtonSize);
    drawText->setToolTip(tr("Place text"));
    drawSave = MakeButton(this, "drawSave", tr("Save"), ToolButtonSize);
    drawSave->setToolTip(tr("Save mouse drawings as bitmap"));

    // Checkable, but a click does not change its state: the tick mirrors voiceDraw and is set from
    // code, in VoiceDrawClicked and DrawShowClicked among others.
    voiceMark = MakePushButton<ManualCheckButton>(this, "voiceMark", tr("Vox"));
    voiceMark->setCheckable(true);
    voiceMark->setFixedSize(ToolButtonSize);
    voiceDraw = MakeToggle(this, "voiceDraw", "+", NarrowToolButtonSize);
    // The tooltip tells the key; a screen reader has the name alone, and the key from the button.
    const auto keyed = [](QPushButton* button, const QString& name, const QString& tip, QKeySequence key) {
        button->setShortcut(key);
        button->setToolTip(tip);
        button->setAccessibleName(name);
        button->setAccessibleDescription(tip);
    };
    // The names given here are kept by AssignIcons, which fills in a name just for buttons that
    // have none. Without them a screen reader would read the key as part of the name.
    keyed(voiceMark, tr("Mark current voice"), tr("Mark current voice (Ctrl+M)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    keyed(voiceDraw, tr("Draw with voice"), tr("Draw with voice (Ctrl+D)"), QKeySequence(Qt::CTRL | Qt::Key_D));
    clearColour = MakeButton(this, "clearColour", tr("ClrCol"), ToolButtonSize);
    clearColour->setToolTip(tr("Clear current color"));
    clearAll = MakeButton(this, "clearAll", tr("ClrAll"), ToolButtonSize);
    clearAll->setToolTip(tr("Clear all"));
    captureVowel = MakeToggle(this, "captureVowel", tr("Cap"), ToolButtonSize);
    captureVowel->setToolTip(tr("Capture vowel (Ctrl+T)"));

    grid->addWidget(drawShow, 0, 0);
    grid->addWidget(drawEnable, 0, 1);
    grid->addWidget(drawColour, 0, 2);
    grid->addWidget(drawText, 0, 3);
    grid->addWidget(drawSave, 0, 4);
    // The two voice buttons share the first two columns: 28 + 1 + 18 = 47 pixels, which fits into
    // the 28 + 4 + 28 = 60 of the buttons above them.
    auto* voice = new QHBoxLayout;
    voice->setSpacing(1);
    voice->addWidget(voiceMark);
    voice->addWidget(voiceDraw);
    voice->addStretch();
    grid->addLayout(voice, 1, 0, 1, 2);
    grid->addWidget(clearColour, 1, 2);
    grid->addWidget(clearAll, 1, 3);
    grid->addWidget(captureVowel, 1, 4);

    connect(drawShow, &QPushButton::clicked, this, &ControlPanel::DrawShowClicked);
    // Nothing but the setting changes here; the chart is not told.
    connect(drawEnable, &QPushButton::clicked, this, [](bool checked) { Settings().DrawEnabled = checked; });
    connect(drawColour, &QPushButton::clicked, this, &ControlPanel::DrawColourClicked);
    connect(drawText, &QPushButton::clicked, this, &ControlPanel::PutTextClicked);
    connect(drawSave, &QPushButton::clicked, this, &ControlPanel::SaveDrawings);
    connect(voiceMark, &QPushButton::clicked, this, &ControlPanel::VoxClicked);
    connect(voiceDraw, &QPushButton::clicked, this, &ControlPanel::VoiceDrawClicked);
    // The shell keeps the capture and sets the button's state from it.
    connect(captureVowel, &QPushButton::clicked, this, [this] {
        // The click has already flipped the button, so this flips it back: an unchecked button is
        // unchecked again when the signal goes out, and it becomes checked through
        // SetCapturing(true).
        captureVowel->setChecked(!captureVowel->isChecked());
        emit captureVowelClicked();
    });
    // The chart is looked up at the time of the click, since none is attached yet when this
    // connection is made.
    connect(clearColour, &QPushButton::clicked, this, [this] {
        if (chart)
            chart->ClearDrawingsOfColour();
    });
    connect(clearAll, &QPushButton::clicked, this, [this] {
        if (chart)
            chart->ClearAllDrawings();
    });
}

void ControlPanel::AssignIcons()
{
    const PanelIcons& icons = Icons();
    // One missing icon leaves all buttons with their captions, which were set when the buttons
    // were built.
    if (!icons.complete)
        return;
    auto assign = [](QPushButton* button, const QIcon& icon, QSize size) {
        // A screen reader names the button as its tooltip does, the caption where it has none,
        // unless it was given a name of its own.
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(button->toolTip().isEmpty() ? button->text() : button->toolTip());
        // Setting the text sets the button's key to the text's mnemonic; the key stays.
        const QKeySequence key = button->shortcut();
        // The name must be taken from the text before this line empties it.
        button->setText(QString());
        button->setShortcut(key);
        button->setIcon(icon);
        button->setIconSize(size);
    };
    for (int layer = UserPicture1; layer <= UserPicture3; ++layer) {
        assign(rows[layer].rescaleX, icons.rescaleX, SmallIconSize);
        assign(rows[layer].rescaleY, icons.rescaleY, SmallIconSize);
    }
    assign(drawShow, icons.show, ToolIconSize);
    assign(drawEnable, icons.enable, ToolIconSize);
    assign(drawText, icons.text, ToolIconSize);
    assign(clearColour, icons.clearColour, ToolIconSize);
    assign(clearAll, icons.clearAll, ToolIconSize);
    assign(drawSave, icons.save, ToolIconSize);
    assign(voiceMark, icons.voiceMark, ToolIconSize);
    // This button is 18 pixels wide instead of 28, so its icon is narrowed to 12 to leave 3 on
    // either side.
    assign(voiceDraw, icons.voiceDraw, QSize(12, 20));
    assign(captureVowel, icons.captureVowel, ToolIconSize);
}

// Copies the settings into the widgets. setChecked does not emit clicked, so none of the handlers
// runs and nothing is written back or recomposed.
void ControlPanel::InitialiseState()
{
    const AppSettings& s = Settings();
    for (int layer = 0; layer < PictureLayerCount; ++layer) {
        RefreshColourButton(layer);
        rows[layer].show->setChecked(s.ShowPicture[layer]);
    }
    // Comes after the ticks were set, because ShowPictureName clears the tick of a row that has no
    // file.
    for (int k = 0; k < UserPictureCount; ++k)
        ShowPictureName(k);
    ColourSwatch(drawColour, s.DrawColour);
    drawShow->setChecked(s.DrawShow);
    EnableDrawingGroup(s.DrawShow);
    drawEnable->setChecked(s.DrawEnabled);
    voiceMark->setChecked(s.VoiceDraw);
    voiceDraw->setChecked(s.VoiceDraw);
}

// Accepts null, which detaches the panel; the rows are then shown without any missing marks, as
// those come from the chart's canvas.
void ControlPanel::AttachChart(ChartView* view)
{
    chart = view;
    if (chart) {
        // Composition reports a change to a user picture (dropped, missing, back) while it
        // runs; the row is brought up to date afterwards, as that composition may still be on
        // its way.
        QPointer<ControlPanel> self(this);
        // The panel is checked twice because it may be gone when the canvas reports, or may go
        // between the queueing and the running of the update.
        chart->Canvas().SetUserPictureHandler([self](int k) {
            if (self)
                QMetaObject::invokeMethod(self, [self, k] {
                    if (self)
                        self->ShowPictureName(k);
                }, Qt::QueuedConnection);
        });
    }
    for (int k = 0; k < UserPictureCount; ++k)
        ShowPictureName(k);
    // ShowPictureName can clear a tick but not set one, so the ticks of the user rows are read
    // from the settings afterwards.
    for (int layer = UserPicture1; layer <= UserPicture3; ++layer)
        rows[layer].show->setChecked(Settings().ShowPicture[layer]);
}

// The hooks go into undo records that can outlive the panel and the chart, so they hold guarded
// pointers and do nothing once their target is gone. They refer to the chart attached at the time
// of this call, not to one attached later.
PictureEditHooks ControlPanel::EditHooks() const
{
    QPointer<ChartView> view = chart;
    // The constness is cast away because the hook calls RefreshColourButton, which is not a const
    // method.
    QPointer<ControlPanel> self(const_cast<ControlPanel*>(this));
    PictureEditHooks hooks;
    hooks.recomposePictures = [view] {
        if (view)
            view->RecomposePictures();
    };
    hooks.refreshColourButton = [self](int layer) {
        if (self)
            self->RefreshColourButton(layer);
    };
    return hooks;
}

// A layer out of range is ignored without a message, whereas ShowPictureName reports an internal
// error for a bad index.
void ControlPanel::RefreshColourButton(int layer)
{
    if (layer < 0 || layer >= PictureLayerCount)
        return;
    ColourSwatch(rows[layer].colour, Settings().PicColour[layer]);
}

// Brings a user row into one of three states: no file (caption, no tick, controls off), loaded
// (shortened name with the path as tooltip), or missing (the same name with a warning sign, the
// reason in the tooltip and scaling off). It reads the settings and the canvas, so call it after
// they have changed.
void ControlPanel::ShowPictureName(int k)
{
    if (k < 0 || k >= UserPictureCount) {
        ShowInternalError(InternalError::UserPictureIndex);
        return;
    }
    Row& r = rows[UserPicture1 + k];
    // The cast holds because BuildPictures gives the user rows a QPushButton as name; the other
    // rows hold a line edit or a label there.
    auto* name = static_cast<QPushButton*>(r.name);
    const QString path = QString::fromStdString(Settings().UserPicFile[k]);
    const bool loaded = !path.isEmpty();
    // A picture whose file could not be read at start-up keeps its row, marked, until the
    // file is back; it cannot be rescaled while there is nothing to show.
    const bool missing = loaded && PictureMissing(k);
    QString tip;
    if (!loaded) {
        name->setText(tr("Load your own"));
        r.show->setChecked(false);
    } else {
        // The sign takes its room from the text, so the name is shortened further to keep both
        // inside the fixed width.
        const int markWidth = missing ? name->iconSize().width() + MarkSpacing : 0;
        const QString label = PictureNameLabel(PictureFileNamePart(path), name->fontMetrics(),
                                               name->width() - NameMargin - markWidth);
        // A '&' in a file name is text, not a keyboard shortcut.
        name->setText(QString(label).replace('&', "&&"));
        // The chart can be used unchecked here, since PictureMissing returns false without one.
        tip = missing ? tr("%1\nCould not be loaded: %2\nClick the name to try again.")
                            .arg(path, chart->Canvas().MissingReason(k))
                      : path;
    }
    // The empty icon removes the sign left from an earlier call once the picture is back or
    // replaced.
    name->setIcon(missing ? style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, name) : QIcon());
    name->setToolTip(tip);
    name->setAccessibleDescription(missing ? tip : QString());
    // A missing picture keeps its tick box and colour button, so ticking the box can make the
    // chart try the file again.
    EnableControls({r.show, r.colour}, loaded);
    EnableControls({r.rescaleX, r.rescaleY}, loaded && !missing);
}

// Without a chart nothing counts as missing, so a row with a file then looks loaded.
bool ControlPanel::PictureMissing(int k) const
{
    return chart && chart->Canvas().UserPictureMissing(k);
}

void ControlPanel::ReportMissing(int k)
{
    ShowImageLoadError(Settings().UserPicFile[k]);
}

// drawShow is left out because it is the button that switches the group back on; captureVowel does
// not depend on the drawings being shown and is left out too.
void ControlPanel::EnableDrawingGroup(bool enable)
{
    EnableControls({clearAll, clearColour, drawEnable, drawSave, drawColour, drawText, voiceMark, voiceDraw}, enable);
}

void ControlPanel::Recompose()
{
    if (chart)
        chart->RecomposePictures();
}

void ControlPanel::ShowClicked(int layer, bool checked)
{
    // Stored before Recompose, so the composition works with the new choice and PictureMissing
    // below tells its outcome.
    Settings().ShowPicture[layer] = checked;
    Recompose();
    // The composition tried a missing picture again without a message; the user who asked
    // to see it is told.
    const int k = layer - UserPicture1;
    // k is negative for the built-in layers and at least UserPictureCount for those after the user
    // pictures, so the range is tested before k is used as an index.
    if (checked && k >= 0 && k < UserPictureCount && PictureMissing(k))
        ReportMissing(k);
}

void ControlPanel::ChangeColour(int layer)
{
    AppSettings& s = Settings();
    // Taken before the dialog opens, because ChooseColour writes the confirmed colour straight
    // into the setting and the old one would be lost.
    pendingUndo = std::make_unique<PictureColourUndo>(layer, s.PicColour[layer], EditHooks());
    const bool offerOwnColours = layer <= UserPicture3;
    if (ChooseColour(window(), s.PicColour[layer], offerOwnColours)) {
        RefreshColourButton(layer);
        AppUndoStack().PushUndo(std::move(pendingUndo));
        // A hidden layer needs no new composition; its colour is used when it is next shown.
        if (s.ShowPicture[layer])
            Recompose();
    }
    // Discards the undo record after a cancelled dialog. After a confirmed one the pointer has
    // been moved away and this does nothing.
    pendingUndo.reset();
}

// Runs in two stages: a missing picture is retried with its present file and, if that fails or the
// picture was not missing, the user chooses a file. Cancelling the chooser or picking something
// that is not a picture file leaves the row's file and scale as they were.
void ControlPanel::LoadUserPicture(int k)
{
    AppSettings& s = Settings();
    const int layer = UserPicture1 + k;
    // A missing picture is tried again first: once its file is back it loads as it was,
    // calibration included, without being chosen anew.
    if (PictureMissing(k)) {
        // The layer is switched on for the attempt so that the composition takes it in; the former
        // value is put back if the file is still missing.
        const bool wasShown = s.ShowPicture[layer];
        s.ShowPicture[layer] = true;
        Recompose();
        // Asked again after Recompose, which may have loaded the picture in the meantime.
        if (!PictureMissing(k)) {
            ShowPictureName(k);
            rows[layer].show->setChecked(true);
            return;
        }
        // Nothing of it was drawn, so the chart needs no second composition.
        s.ShowPicture[layer] = wasShown;
    }
    // Starts from the row's present file. The chooser writes into this local copy, so the setting
    // stays untouched until the new file is accepted.
    QString path = QString::fromStdString(s.UserPicFile[k]);
    const std::vector<FileFilter> filters{
        {tr("Bitmap images (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff)"),
         "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff"},
        {FileNameDialog::tr("All files(*.*)"), "*"},
    };
    if (!AskFileName(window(), tr("Choose a picture"), path, filters, QString(), false, UserPicFileSize))
        return;
    // Something other than a regular file (a FIFO, a device) is refused before it replaces
    // the row's picture; it would never load.
    QString reason;
    if (!IsPictureFile(path, reason)) {
        ShowImageLoadError(path.toStdString());
        return;
    }
    // File, tick and scale are all set before Recompose, so the new picture is not composed with
    // the old one's calibration. It starts out stretched over the current view area until the user
    // rescales it.
    s.UserPicFile[k] = path.toStdString();
    s.ShowPicture[layer] = true;
    s.PicScale[k] = s.ViewArea;
    Recompose();
    // Has to follow Recompose: if the composition dropped the picture, the row must go back to its
    // empty state.
    ShowPictureName(k);
    // A picture that failed to load has already been dropped by the composition.
    rows[layer].show->setChecked(s.ShowPicture[layer]);
}

void ControlPanel::SaveCombined()
{
    QString path;
    if (AskFileName(window(), tr("Save picture as ..."), path, SavePictureFilters(), SavePictureDefaultExtension, true,
                    UserPicFileSize) && chart)
        chart->SaveCombinedPictureAs(path);
}

void ControlPanel::SaveDrawings()
{
    QString path;
    if (AskFileName(window(), tr("Save picture as ..."), path, SavePictureFilters(), SavePictureDefaultExtension, true,
                    UserPicFileSize) && chart)
        chart->SaveDrawingsAs(path);
}

// The drawings have no original colours to keep, hence the false. The choice is not recorded for
// undo, unlike a layer's colour in ChangeColour.
void ControlPanel::DrawColourClicked()
{
    if (ChooseColour(window(), Settings().DrawColour, false))
        ColourSwatch(drawColour, Settings().DrawColour);
}

void ControlPanel::DrawShowClicked(bool checked)
{
    AppSettings& s = Settings();
    s.DrawShow = checked;
    EnableDrawingGroup(checked);
    // Hiding the drawings also ends voice drawing, whose buttons have just been disabled and could
    // not switch it off. setChecked does not emit clicked, so the work of VoiceDrawClicked is done
    // here by hand. Showing the drawings again does not turn voice drawing back on.
    if (!checked) {
        voiceMark->setChecked(false);
        voiceDraw->setChecked(false);
        s.VoiceDraw = false;
        if (chart)
            chart->EndVoiceGlide();
    }
    if (chart)
        chart->RefreshDrawings();
}

// The button has two uses: while voice drawing is on a click stops it, and otherwise it marks the
// current voice once.
void ControlPanel::VoxClicked()
{
    if (voiceDraw->isChecked()) {
        voiceDraw->setChecked(false);
        // Called directly, as setChecked does not emit clicked; it reads the state just set and so
        // must come second.
        VoiceDrawClicked();
    } else if (chart) {
        chart->MarkCurrentVoice();
    }
}

// Sets the button without emitting clicked, so captureVowelClicked is not sent again in answer.
void ControlPanel::SetCapturing(bool on)
{
    captureVowel->setChecked(on);
}

bool ControlPanel::Capturing() const
{
    return captureVowel->isChecked();
}

// Takes the state from voiceDraw, which must already hold its new value: a click has flipped it,
// and VoxClicked clears it before calling. The tick of voiceMark and the setting then follow it.
void ControlPanel::VoiceDrawClicked()
{
    const bool on = voiceDraw->isChecked();
    voiceMark->setChecked(on);
    Settings().VoiceDraw = on;
    // Each press of "+" begins or ends a glide of its own.
    if (chart)
        chart->EndVoiceGlide();
}

