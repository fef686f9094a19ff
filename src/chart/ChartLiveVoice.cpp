#include "chart/ChartView.h"

#include "chart/ChartWindows.h"
#include "chart/LiveOverlay.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

// The chart as a listener of the live analysis: each result becomes the spoken read-out, the
// voice hint, the trail and the voice's drawing, and the overlay and keyboard are repainted.

namespace {

constexpr int TrailWidth = 2;
// Half the width of the trail's pen or dot, with room for its smoothed edge.
constexpr int TrailReach = 4;

// The trail's opacity for an age from 0 (new) to 1 (oldest).
double TrailOpacity(double age)
{
    return 1.0 - 0.92 * std::clamp(age, 0.0, 1.0);
}

} // namespace

void ChartView::OnVoiceResult(const VoiceResult& r)
{
    result = r;
    // The read-out as text for screen readers, told only when it changes.
    QString spoken = VoiceReadoutText(r);
    if (spoken.isEmpty())
        spoken = tr("No voice");
    if (Settings().ShowPitch && r.pitchScore > ShownPitchScore)
        spoken += tr(", pitch %1 Hz").arg(r.pitchHz);
    if (spoken != accessibleDescription())
        setAccessibleDescription(spoken);
    if (voiceHint.Add(r, Settings().Method, trailClock()))
        ShowVoiceHint();
    FollowVoiceWithTrail(r);
    if (Settings().VoiceDraw) {
        if (Settings().VoiceDrawAs == VoiceDrawing::Line) {
            ExtendVoiceGlide();
        } else {
            // A line begun before the choice changed ends where the crosses begin.
            EndVoiceGlide();
            MarkCurrentVoice();
        }
        Repaint();   // a cross came or the glide grew
    } else {
        EndVoiceGlide();
        RepaintOverlay();
    }
    keyboardWindow->update();
}

QString ChartView::VoiceHintText()
{
    // The names as the menu and the settings dialog translate them, so the path is the one on
    // the screen in every language.
    const auto name = [](const char* context, const char* text) {
        QString shown = QCoreApplication::translate(context, text);
        shown.remove(QLatin1Char('&'));
        while (shown.endsWith(QLatin1Char(':')) || (!shown.isEmpty() && shown.back().isSpace()))
            shown.chop(1);
        return shown;
    };
    const QString path = QStringLiteral("%1 > %2 > %3 > %4")
                             .arg(name("MainWindow", "&General"), name("MainWindow", "Se&ttings..."),
                                  name("SettingsDialog", "Miscellaneous"), name("MiscPage", "Analysis method:"));
    return tr("A high voice: %1 follows it better (%2)").arg(name("MiscPage", "Precise"), path);
}

void ChartView::ShowVoiceHint()
{
    if (voiceHint.Shown()) {
        hintLabel->setText(VoiceHintText());
        PlaceVoiceHint();
    }
    hintLabel->setVisible(voiceHint.Shown());
}

void ChartView::PlaceVoiceHint()
{
    constexpr int Inset = 6;
    const int room = std::max(chartWindow->width() - 2 * Inset, 1);
    const int wanted = hintLabel->fontMetrics().horizontalAdvance(hintLabel->text()) + 2 * hintLabel->margin()
                       + 2 * hintLabel->frameWidth() + 2;
    const int width = std::min(wanted, room);
    hintLabel->setFixedSize(width, hintLabel->heightForWidth(width));
    // Above the line the canvas writes 12 pixels from its bottom under the built-in pictures.
    const int bottom = chartWindow->height() - 12 - QFontMetrics(ChartFont()).height() - Inset;
    hintLabel->move(Inset, std::max(bottom - hintLabel->height(), 0));
}

void ChartView::FollowMethod()
{
    if (voiceHint.SetMethod(Settings().Method))
        ShowVoiceHint();
}

void ChartView::DismissVoiceHint()
{
    if (voiceHint.Dismiss())
        ShowVoiceHint();
}

void ChartView::FollowVoiceWithTrail(const VoiceResult& r)
{
    const AppSettings& s = Settings();
    if (!s.TrailShown) {
        trail.Clear();
        trailTimer->stop();
        return;
    }
    const int64_t now = trailClock();
    trail.SetLength(std::lround(s.TrailSeconds * 1000));
    // The same rule as the voice's marker: where no marker shows, the path breaks.
    const FormantCandidate& voice = r.candidates[0];
    if (mode == ChartMode::Normal && ShowsMarker(voice))
        trail.Add(now, voice.point);
    else
        trail.Break(now);
    if (trail.Empty())
        trailTimer->stop();
    else
        trailTimer->start();   // restarted by every result
}

void ChartView::FadeTrail()
{
    if (!Settings().TrailShown || trail.Runs(trailClock()).empty()) {
        trail.Clear();
        trailTimer->stop();
    }
    RepaintOverlay();
}

QRegion ChartView::TrailRegion() const
{
    QRegion region;
    if (!Settings().TrailShown || trail.Empty())
        return region;
    for (const auto& run : trail.Runs(trailClock())) {
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const VoiceTrail::Point& p : run) {
            const HzPoint px = HzToPixel(p.hz);
            left = std::min(left, px.x);
            top = std::min(top, px.y);
            right = std::max(right, px.x);
            bottom = std::max(bottom, px.y);
        }
        region += QRect(QPoint(left - TrailReach, top - TrailReach), QPoint(right + TrailReach, bottom + TrailReach));
    }
    return region;
}

void ChartView::PaintTrail(QPainter& painter) const
{
    if (!Settings().TrailShown || trail.Empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor colour = OverlayColours::Voice;
    for (const auto& run : trail.Runs(trailClock())) {
        if (run.size() == 1) {
            const HzPoint px = HzToPixel(run.front().hz);
            colour.setAlphaF(TrailOpacity(run.front().age));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(px.x, px.y), TrailWidth, TrailWidth);
            continue;
        }
        // One segment at a time, each as faded as the middle of its span of time.
        QPointF from;
        for (size_t i = 0; i < run.size(); ++i) {
            const HzPoint px = HzToPixel(run[i].hz);
            const QPointF to(px.x, px.y);
            if (i > 0) {
                colour.setAlphaF(TrailOpacity((run[i - 1].age + run[i].age) / 2));
                painter.setPen(QPen(colour, TrailWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawLine(from, to);
            }
            from = to;
        }
    }
    painter.restore();
}
