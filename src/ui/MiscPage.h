#pragma once

#include "core/AnalysisMethod.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
struct AppSettings;

// How the sound card list names the automatic choice, which the settings keep as
// VoiceAnalyzer::AutoSelectName.
QString AutoSelectLabel();

// The sound card list's text for a card by the name the settings keep for it.
QString CardListText(const QString& storedName);

// The "Miscellaneous" page of the settings dialog: the sound card list with "Test", the
// display options, and where all settings are stored. The page only shows and edits; the
// settings dialog opens cards and stores the values.
class MiscPage final : public QWidget {
    Q_OBJECT
public:
    // deviceNames: the capture devices in device order; the list ends at the first empty
    // name and is followed by the entry for the system's automatic choice. Fields are
    // loaded from the settings record.
    explicit MiscPage(const QStringList& deviceNames, QWidget* parent = nullptr);

    QComboBox* CardList() const { return cardList; }
    QPushButton* TestButton() const { return testButton; }
    QComboBox* MethodList() const { return methodList; }
    AnalysisMethod Method() const;
    // Chooses a method in the list; nothing is stored.
    void SetMethod(AnalysisMethod method);
    // A method's name, as the list shows it.
    static QString MethodName(AnalysisMethod method);

    // Copies the four options, the analysis method, the trail, how the voice draws and the
    // marker's look into the record.
    void StoreOptions(AppSettings& settings) const;

signals:
    // "Test" was pressed.
    void TestRequested();

private:
    QComboBox* cardList = nullptr;
    QPushButton* testButton = nullptr;
    QCheckBox* altFormants = nullptr;
    QCheckBox* spectrum = nullptr;
    QCheckBox* pitch = nullptr;
    QCheckBox* autoReset = nullptr;
    QComboBox* methodList = nullptr;
    QComboBox* voiceDrawAs = nullptr;
    QCheckBox* trail = nullptr;
    QDoubleSpinBox* trailSeconds = nullptr;
    QSpinBox* markerSize = nullptr;
    QSpinBox* markerLineWidth = nullptr;
    QCheckBox* markerOutline = nullptr;
    QPlainTextEdit* location = nullptr;
};

// The text shown as the settings location: the key, then the file that holds it here.
QString SettingsLocationText(const QString& key, const QString& filePath);
