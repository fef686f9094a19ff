#pragma once

#include "core/AnalysisMethod.h"
#include "core/Geometry.h"
#include "core/ViewRanges.h"

#include <QImage>
#include <QString>
#include <QPalette>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The ranges a user can pick for a voice: the three presets, or those fitting this speaker.
enum class RangeChoice { Man, Woman, Child, FitSpeaker };
// Where the fit for this speaker comes from (the chart); none when there is nothing to fit.
using SpeakerRangesSource = std::function<std::optional<FormantRanges>()>;

// The view area that shows the choice with the axes of `current`, or the message that tells
// why there is none (nothing to fit yet; ranges that would swap the axes).
struct RangeChoiceOutcome {
    std::optional<Rect> area;
    QString message;
};
RangeChoiceOutcome ViewAreaForChoice(RangeChoice choice, const SpeakerRangesSource& speaker, const Rect& current);
// The preset whose ranges `area` shows with its own axes; none for any other ranges.
std::optional<RangeChoice> PresetShown(const Rect& area);
// The choices' names, as the page's buttons and the menu show them.
QString RangeChoiceName(RangeChoice choice);
// The analysis method a choice needs: Precise for a woman's or a child's voice, which the
// standard method misreads; none to keep the current one.
std::optional<AnalysisMethod> MethodForChoice(RangeChoice choice);

// The "Frequency ranges" page of the settings dialog: the frequencies at the four edges of
// the chart, each field beside the edge of a small schematic chart that it describes. The
// page only shows and edits the numbers; the settings dialog checks and stores them at OK.
class ViewAreaPage final : public QWidget {
    Q_OBJECT
public:
    explicit ViewAreaPage(QWidget* parent = nullptr);

    // Puts a view area into the fields as decimal numbers.
    void SetValues(const Rect& area);
    // The four fields as (left, top, right, bottom); a field without a number counts as 0.
    Rect Values() const;
    // Puts the default view area into the fields; nothing is stored.
    void ResetToDefault();
    // Fills the fields with a choice of ranges for the fields' orientation and tells the
    // method it needs, if any; a choice that has none is told in a message and the fields stay
    // as they are. Nothing is stored.
    void ApplyChoice(RangeChoice choice);
    // A line under the choices (empty: none).
    void SetNote(const QString& text);
    QLabel* Note() const { return note; }
    void SetSpeakerRanges(SpeakerRangesSource source) { speaker = std::move(source); }
    QPushButton* ChoiceButton(RangeChoice choice) const { return choiceButtons[static_cast<size_t>(choice)]; }

    // Beside the schematic's axes: which formant the fields of each axis give, as they stand.
    QLabel* VerticalTitle() const { return verticalTitle; }
    QLabel* HorizontalTitle() const { return horizontalTitle; }

    QLineEdit* TopField() const { return top; }
    QLineEdit* BottomField() const { return bottom; }
    QLineEdit* LeftField() const { return left; }
    QLineEdit* RightField() const { return right; }

    // The schematic chart: the top and right edges and the two axes, 8 % in from the
    // bottom and the left edge, in the button-text colour on the dialog face.
    static QImage BuildSchematic(QSize size, const QPalette& palette);
    // How often the schematic has been built in this run; it is built once and shared.
    static int SchematicBuilds();

signals:
    // A choice was applied that needs this analysis method.
    void methodWanted(AnalysisMethod method);

private:
    void ShowAxisTitles();

    QLineEdit* top = nullptr;
    QLineEdit* bottom = nullptr;
    QLineEdit* left = nullptr;
    QLineEdit* right = nullptr;
    QLabel* schematic = nullptr;
    QLabel* verticalTitle = nullptr;
    QLabel* horizontalTitle = nullptr;
    QLabel* note = nullptr;
    std::array<QPushButton*, 4> choiceButtons{};
    SpeakerRangesSource speaker;
};
