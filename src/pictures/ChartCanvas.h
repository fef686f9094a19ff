#pragma once

#include "annotations/DrawingLayer.h"
#include "core/FrequencyMapping.h"
#include "pictures/PixelKernels.h"
#include "settings/AppSettings.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;

// The chart's off-screen surface. Composes the shown picture layers, the built-in picture
// note and the two grids into pictureBitmap; frontBitmap is that plus the baked drawings,
// and is what the chart window displays. Composition runs only when the background changes;
// repaints use FrontBitmap() as it is. User-interface thread only.
//
// The canvas has a size in logical pixels, which every mapping and behaviour outside it uses,
// and a device pixel ratio: the bitmaps hold round(size x ratio) device pixels and carry the
// ratio, so that a scaled screen shows them pixel for pixel. Pictures and grids are placed by
// the hertz mapping at device resolution; text and drawings are painted in logical
// coordinates through a scaled painter.
class ChartCanvas {
public:
    // Told with the user picture index (0 to 2) when what the control panel shows of that
    // row may have changed: the picture was dropped after failing to load or draw, it was
    // kept as missing, or a missing picture loaded again.
    using UserPictureHandler = std::function<void(int userPicture)>;

    ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    // Makes both bitmaps at w x h logical pixels and composes once. A user picture that
    // cannot be loaded then, or whose file is not there even though it is hidden, is kept as
    // missing rather than reported. Always true.
    bool Create(int w, int h, double ratio = 1.0);
    // True at once when the size and ratio are unchanged; otherwise new bitmaps and Compose().
    // A ratio that is not a positive number counts as 1.
    bool Resize(int w, int h, double ratio);
    bool Resize(int width, int height) { return Resize(width, height, ratio); }
    bool SetDevicePixelRatio(double r) { return Resize(w, h, r); }
    // Redraws pictureBitmap from the settings, then RefreshFront(). False when a built-in
    // picture failed, or when the solo layer is not shown.
    bool Compose();
    // Copies pictureBitmap into frontBitmap and paints the baked drawings over it.
    bool RefreshFront();

    const QImage& FrontBitmap() const { return frontBitmap; }
    const QImage& PictureBitmap() const { return pictureBitmap; }
    // What a saved picture starts from: the front bitmap at ratio 1, of the logical size,
    // composed afresh when the screen's ratio is another (never a scaled copy of the
    // shown one). Null when there is no canvas or composing fails.
    QImage FrontAtLogicalSize();
    int Width() const { return w; }
    int Height() const { return h; }
    double DevicePixelRatio() const { return ratio; }

    // -1: every shown layer is drawn; 0 to 7: only that layer, pictures over the whole canvas.
    void SetSoloLayer(int layer)
    {
        soloLayer = layer;
        drawings.SetAllLayersShown(layer == -1);
    }
    int SoloLayer() const { return soloLayer; }

    // Tick and grid spacings for the current view area and size.
    ScaleSpec XScale(bool recompute);
    ScaleSpec YScale(bool recompute);

    // The drawing items: the live ones the chart paints, the baked ones painted here.
    DrawingLayer& Drawings() { return drawings; }
    const DrawingLayer& Drawings() const { return drawings; }

    void SetUserPictureHandler(UserPictureHandler handler) { userPictureHandler = std::move(handler); }
    // Told when a user picture that was shown fails to load (LoadImage), and handed on to
    // the drawings.
    void SetFailureHandler(ChartFailureHandler handler);

    // A missing user picture keeps its file, rectangle and show flag in the settings, as its
    // file may come back (a drive mounted later). It is not drawn; each composition that
    // shows it tries its file again, without a message, until it loads. Missing belongs to
    // the path: a new file for the row starts afresh.
    bool UserPictureMissing(int k) const;
    // Why it could not be loaded; empty when it is not missing.
    QString MissingReason(int k) const;

    // Resource path of a built-in layer's picture (layers 0 to 2), for instance ":/pictures/...":
    // above ratio 1 the one drawn at twice the size, so that the symbols stay as sharp as text.
    static QString BuiltinPicturePath(int layer, double ratio = 1.0);

    using Destination = PictureDestination;

private:
    bool MakeBitmaps(int width, int height, double newRatio);
    bool DrawTinted(QImage image, Destination d, Colour colour);
    bool DrawOriginal(QImage image, Destination d);
    QImage ReadUserPicture(int k, QString& reason) const;
    int ShownPictureCount() const;
    void LoadFailed(int k, const QString& reason);
    void Notify(int k);
    void DrawGrid(int layer);
    bool DrawBuiltinNote();
    // The one place where the baked drawing items are painted over the front bitmap.
    void PaintBakedItems(QPainter& painter);

    QImage frontBitmap;
    QImage pictureBitmap;
    int w = 0;
    int h = 0;
    double ratio = 1.0;
    int notices = 0;   // Notify calls so far: tells whether a composition changed a row
    int soloLayer = -1;
    bool firstComposition = true;
    ScaleSpec xScale;
    ScaleSpec yScale;
    UserPictureHandler userPictureHandler;
    ChartFailureHandler failureHandler;
    struct MissingPicture {
        std::string path;   // the path that failed; empty: not missing
        QString reason;
    };
    std::array<MissingPicture, UserPictureCount> missing;
    DrawingLayer drawings;
};
