/*
 * Builds a settings page from the application's settings record and writes the edits back when
 * asked. The constructor reads Settings() once and fills the widgets; from then on the widgets
 * hold the edits, and no record changes until StoreOptions copies them into the one it is given.
 * The chosen card is not part of that copy: callers read it through CardList(), whose entries
 * carry the stored name as item data. The method and voice drawing lists likewise keep enum values
 * beside their translated texts, so the language of the interface does not affect what is stored.
 */
#include "ui/MiscPage.h"

#include "capture/VoiceAnalyzer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "ui/Buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A check box whose long caption wraps: the box itself carries the caption for keyboard
// and assistive use, the label beside it shows it on several lines and toggles the box
// when clicked.
class WrappedCheckLabel final : public QLabel {
public:
    WrappedCheckLabel(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), box(box)
    {
        setWordWrap(true);
        setBuddy(box);
        // The label neither selects text nor follows links, which leaves a click one meaning:
        // toggling the box.
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

protected:
    // Acts on release, as a button does: pressing here, dragging off the label and letting go
    // changes nothing. The enabled test is needed because toggle() would also flip a disabled box.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && box->isEnabled() && rect().contains(event->position().toPoint()))
            box->toggle();
        QLabel::mouseReleaseEvent(event);
    }

private:
    // Not owned. The page gives the box and this label the same parent, so they are destroyed
    // together.
    QCheckBox* box;
};

} // namespace

// A free function has no tr() of its own, so it borrows MiscPage's; translations of this text
// belong to that context.
QString AutoSelectLabel()
{
    return MiscPage::tr("Default input (system setting)");
}

QString CardListText(const QString& storedName)
{
    // Only the name reserved for the automatic choice is replaced by a translated text; a device
    // name passes through unchanged.
    return storedName == QLatin1String(VoiceAnalyzer::AutoSelectName) ? AutoSelectLabel() : storedName;
}

// The settings file's path; a key with no store here is named, as it is not kept anywhere.
QString SettingsLocationText(const QString& key, const QString& filePath)
{
    // An empty path is the constructor's sign that the key's root is not kept in a file.
    if (filePath.isEmpty())
        return MiscPage::tr("nowhere: %1 has no store on this system").arg(key);
    return filePath;
}

// Creates the groups from top to bottom and loads each field from the settings as it goes. Parents
// and layouts own the widgets; the members are plain pointers for later reading, valid as long as
// the page lives.
MiscPage::MiscPage(const QStringList& deviceNames, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("miscPage"));
    const AppSettings& settings = Settings();
    const QFontMetrics metrics(font());
    // Horizontal unit of a quarter of the average character width, so that fixed widths follow the
    // font. It stays fractional until the final cast: an average width of 7 pixels gives 1.75, and
    // 111 units then come to 194 pixels.
    const double unitX = metrics.averageCharWidth() / 4.0;

    // Sound card.
    auto* cardGroup = new QGroupBox(tr("Sound card"), this);
    auto* cardLabel = new QLabel(tr("Card name"), cardGroup);
    cardList = new QComboBox(cardGroup);
    cardList->setObjectName(QStringLiteral("cardList"));
    cardList->setInsertPolicy(QComboBox::NoInsert);
    cardList->setMinimumWidth(static_cast<int>(111 * unitX));
    // The list widens to its longest name; the minimum width above holds when the names are short.
    cardList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cardLabel->setBuddy(cardList);
    testButton = MakePushButton(cardGroup, QStringLiteral("testButton"), tr("Test"), this, &MiscPage::TestRequested);
    auto* cardRow = new QHBoxLayout(cardGroup);
    cardRow->addWidget(cardLabel);
    cardRow->addWidget(cardList, 1);
    cardRow->addWidget(testButton);

    // Each entry carries the name the settings keep; the automatic choice reads in this
    // platform's words but is kept under its stored name, so settings files stay as they are.
    for (const QString& name : deviceNames) {
        // With two names before the first empty one, they take rows 0 and 1 and the automatic
        // entry row 2, so a device's row is also its index in deviceNames.
        if (name.isEmpty())
            break;
        cardList->addItem(CardListText(name), name);
    }
    // Added whatever the devices are, so the list has at least one entry and row 0 exists for the
    // fallback below.
    const QString autoSelect = QString::fromUtf8(VoiceAnalyzer::AutoSelectName);
    cardList->addItem(CardListText(autoSelect), autoSelect);
    // Exact match with letter case ignored; a name no longer listed selects the first entry.
    const int stored = cardList->findData(QString::fromStdString(settings.SoundCardName), Qt::UserRole,
                                          Qt::MatchFixedString);
    // findData gives -1 for no match, which would leave the list without a selection. On a system
    // with no devices row 0 is the automatic entry.
    cardList->setCurrentIndex(stored >= 0 ? stored : 0);

    // Options.
    auto* optionsGroup = new QGroupBox(tr("Options"), this);
    altFormants = new QCheckBox(tr("Show multiple formants when unsure"), optionsGroup);
    altFormants->setObjectName(QStringLiteral("altFormants"));
    altFormants->setToolTip(tr("Shows additional marks for other possible formant positions if uncertain"));
    // This version draws no spectrum: the option is shown but cannot be changed, so that its
    // stored value goes back to the settings file as it came.
    spectrum = new QCheckBox(tr("Show spectrum (unavailable in this version)"), optionsGroup);
    spectrum->setObjectName(QStringLiteral("spectrum"));
    spectrum->setEnabled(false);
    pitch = new QCheckBox(tr("Show voice pitch"), optionsGroup);
    pitch->setObjectName(QStringLiteral("pitch"));
    const QString autoResetText = tr("Automatically reset sound card after maximizing or minimizing window "
                                     "(some sound systems stop delivering the sound when the window changes)");
    // Created without a caption, since a check box does not wrap its text; the label made below
    // shows it, and the accessible name gives it to screen readers.
    autoReset = new QCheckBox(optionsGroup);
    autoReset->setObjectName(QStringLiteral("autoReset"));
    autoReset->setAccessibleName(autoResetText);
    auto* autoResetLabel = new WrappedCheckLabel(autoResetText, autoReset, optionsGroup);
    autoResetLabel->setObjectName(QStringLiteral("autoResetLabel"));
    // A wrapping label can be squeezed very narrow and grow tall; this floor keeps the caption to
    // a few lines.
    autoResetLabel->setMinimumWidth(static_cast<int>(180 * unitX));

    altFormants->setChecked(settings.ShowAltFormants);
    // setChecked works on a disabled box too, so the stored value is carried to StoreOptions
    // without the user being able to alter it.
    spectrum->setChecked(settings.ShowSpectrum);
    autoReset->setChecked(settings.AutoResetSoundCard);
    pitch->setChecked(settings.ShowPitch);

    auto* methodLabel = new QLabel(tr("Analysis method:"), optionsGroup);
    methodList = new QComboBox(optionsGroup);
    methodList->setObjectName(QStringLiteral("analysisMethod"));
    // The enum value travels as item data, and Method() and SetMethod() go by it rather than by
    // the row, so the order here may change freely.
    for (const AnalysisMethod method : {AnalysisMethod::Standard, AnalysisMethod::Precise})
        methodList->addItem(MethodName(method), static_cast<int>(method));
    // Must follow the filling of the list: findData finds nothing in an empty one.
    SetMethod(settings.Method);
    // Rich text, so that the tooltip wraps.
    methodList->setToolTip(
        tr("<p>How the formants of your voice are found.</p>"
           "<p><b>Standard</b> reads them from a smoothed spectrum and looks for them only within the "
           "chart's frequency ranges. It suits low men's voices with the default ranges.</p>"
           "<p><b>Precise</b> fits a model to the harmonics of the newest 30 to 40 ms of sound. It works "
           "for men's, women's and children's voices alike and does not depend on the chart's ranges: "
           "a sound outside them shows as a small triangle on the chart's border, pointing towards "
           "it.</p>"));
    methodLabel->setBuddy(methodList);
    // Made without a parent; the options grid takes the row over when addLayout is called below.
    // The other option rows work the same way.
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(methodLabel);
    methodRow->addWidget(methodList);
    methodRow->addStretch(1);

    trail = new QCheckBox(tr("Show the voice's trail"), optionsGroup);
    trail->setObjectName(QStringLiteral("trailShown"));
    trail->setToolTip(tr("Draws the path of the voice over the last seconds as a fading line, so that glides "
                         "and diphthongs can be seen"));
    trail->setChecked(settings.TrailShown);
    auto* trailLabel = new QLabel(tr("Trail length:"), optionsGroup);
    trailSeconds = new QDoubleSpinBox(optionsGroup);
    trailSeconds->setObjectName(QStringLiteral("trailSeconds"));
    // Decimals come first, then the range, then the value, because the spin box rounds and limits
    // by what is set at that moment. A stored length with more decimals is rounded to one, and
    // StoreOptions returns the rounded length.
    trailSeconds->setDecimals(1);
    trailSeconds->setRange(MinTrailSeconds, MaxTrailSeconds);
    trailSeconds->setSingleStep(0.5);
    trailSeconds->setSuffix(tr(" s"));
    // Set after the range: the spin box's default limits would otherwise apply, and a value
    // outside the range is moved to its nearest end.
    trailSeconds->setValue(settings.TrailSeconds);
    trailLabel->setBuddy(trailSeconds);
    auto* trailRow = new QHBoxLayout;
    trailRow->addWidget(trail);
    trailRow->addSpacing(static_cast<int>(16 * unitX));
    trailRow->addWidget(trailLabel);
    trailRow->addWidget(trailSeconds);
    trailRow->addStretch(1);
    auto* voiceDrawLabel = new QLabel(tr("Draw with voice as:"), optionsGroup);
    voiceDrawAs = new QComboBox(optionsGroup);
    voiceDrawAs->setObjectName(QStringLiteral("voiceDrawAs"));
    voiceDrawAs->addItem(tr("crosses"), static_cast<int>(VoiceDrawing::Crosses));
    voiceDrawAs->addItem(tr("a line"), static_cast<int>(VoiceDrawing::Line));
    // Selected by enum value, not by row, to match how StoreOptions reads the choice back.
    voiceDrawAs->setCurrentIndex(voiceDrawAs->findData(static_cast<int>(settings.VoiceDrawAs)));
    voiceDrawAs->setToolTip(tr("What \"Draw with voice\" leaves on the chart: a cross for each moment of clear "
                               "voice, each taken back alone by Undo, or each stretch of voice as one line, "
                               "taken back whole"));
    voiceDrawLabel->setBuddy(voiceDrawAs);
    auto* voiceDrawRow = new QHBoxLayout;
    voiceDrawRow->addWidget(voiceDrawLabel);
    voiceDrawRow->addWidget(voiceDrawAs);
    voiceDrawRow->addStretch(1);
    // The marker's look, larger for a projector.
    auto* markerRow = new QHBoxLayout;
    // Appends a label and its spin box to markerRow, so the order of the calls is the order on
    // screen, and returns the box for the caller to keep. It captures by reference and must not
    // outlive the constructor.
    const auto addSpin = [&](const QString& text, const char* name, int low, int high, int value) {
        auto* label = new QLabel(text, optionsGroup);
        auto* spin = new QSpinBox(optionsGroup);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setRange(low, high);
        // std::clamp requires low not to exceed high. A stored value beyond a limit is shown as
        // that limit, and is stored so by StoreOptions.
        spin->setValue(std::clamp(value, low, high));
        label->setBuddy(spin);
        markerRow->addWidget(label);
        markerRow->addWidget(spin);
        return spin;
    };
    markerSize = addSpin(tr("Marker size:"), "markerSize", MinMarkerSize, MaxMarkerSize, settings.MarkerSize);
    markerSize->setToolTip(tr("Half the width of the voice's plus sign, in pixels"));
    markerLineWidth = addSpin(tr("Marker line width:"), "markerLineWidth", MinMarkerLineWidth, MaxMarkerLineWidth,
                              settings.MarkerLineWidth);
    // Added after both spin boxes, so that the spare width gathers at the right end of the row.
    markerRow->addStretch(1);
    markerOutline = new QCheckBox(tr("Outline the marker"), optionsGroup);
    markerOutline->setObjectName(QStringLiteral("markerOutline"));
    markerOutline->setToolTip(tr("A white edge round the marker keeps it visible over pictures and grid lines"));
    markerOutline->setChecked(settings.MarkerOutline);

    // Two columns, needed just for the automatic reset: its box sits in the first and its wrapped
    // caption in the second. The other options span both.
    auto* options = new QGridLayout(optionsGroup);
    options->addWidget(altFormants, 0, 0, 1, 2);
    options->addWidget(spectrum, 1, 0, 1, 2);
    options->addWidget(pitch, 2, 0, 1, 2);
    // Keeps the box level with the caption's first line instead of centred against several lines.
    options->addWidget(autoReset, 3, 0, Qt::AlignTop);
    options->addWidget(autoResetLabel, 3, 1);
    options->addLayout(methodRow, 4, 0, 1, 2);
    options->addLayout(trailRow, 5, 0, 1, 2);
    options->addLayout(voiceDrawRow, 6, 0, 1, 2);
    options->addLayout(markerRow, 7, 0, 1, 2);
    options->addWidget(markerOutline, 8, 0, 1, 2);
    // The spare width goes to the caption's column, so the box stays close to its text.
    options->setColumnStretch(1, 1);

    // Where everything is kept.
    auto* info = new QLabel(tr("INFO: All settings, including these in the main window of the program, "
                               "are stored in the following file"), this);
    info->setWordWrap(true);
    location = new QPlainTextEdit(this);
    location->setObjectName(QStringLiteral("settingsLocation"));
    location->setReadOnly(true);
    location->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A null path becomes an empty key, as a std::string must not be built from a null pointer.
    const std::string key = settings.RegistryPath ? settings.RegistryPath : "";
    const std::vector<std::string> pieces = SplitKeyPath(key);
    // Only the current user's root is kept in a file here.
    const bool inFile = !pieces.empty() && ParseRootKey(pieces.front()) == RootKey::CurrentUser;
    location->setPlainText(SettingsLocationText(QString::fromStdString(key),
                                                inFile ? QString::fromStdString(SettingsFilePath()) : QString()));
    // Room for three lines; a longer path scrolls. With a line spacing of 16 and a frame of 1
    // pixel the height is 48 + 2 + 8 = 58.
    location->setFixedHeight(metrics.lineSpacing() * 3 + 2 * location->frameWidth() + 8);
    // Tab moves on to the next widget instead of being handled by the text field.
    location->setTabChangesFocus(true);

    auto* page = new QVBoxLayout(this);
    page->addWidget(cardGroup);
    page->addWidget(optionsGroup);
    page->addWidget(info);
    page->addWidget(location);
    page->addStretch(1);
}

QString MiscPage::MethodName(AnalysisMethod method)
{
    // A value other than Precise reads as Standard.
    return method == AnalysisMethod::Precise ? tr("Precise") : tr("Standard");
}

AnalysisMethod MiscPage::Method() const
{
    // Reads the enum value back from the selected entry; with nothing selected the data is invalid
    // and toInt() gives 0.
    return static_cast<AnalysisMethod>(methodList->currentData().toInt());
}

void MiscPage::SetMethod(AnalysisMethod method)
{
    // A value that is not in the list gives -1 from findData, which clears the selection.
    methodList->setCurrentIndex(methodList->findData(static_cast<int>(method)));
}

// Overwrites the fields named here and leaves the rest of the record as it was, the sound card's
// name included; whoever stores the page has to take that from CardList().
void MiscPage::StoreOptions(AppSettings& settings) const
{
    settings.ShowAltFormants = altFormants->isChecked();
    settings.AutoResetSoundCard = autoReset->isChecked();
    settings.ShowSpectrum = spectrum->isChecked();
    settings.ShowPitch = pitch->isChecked();
    settings.Method = Method();
    settings.TrailShown = trail->isChecked();
    settings.TrailSeconds = trailSeconds->value();
    settings.MarkerSize = markerSize->value();
    settings.MarkerLineWidth = markerLineWidth->value();
    settings.MarkerOutline = markerOutline->isChecked();
    settings.VoiceDrawAs = static_cast<VoiceDrawing>(voiceDrawAs->currentData().toInt());
}
