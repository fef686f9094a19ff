#include "app/ChartFailures.h"

#include "annotations/ChartFailure.h"
#include "messages/Messages.h"

void ShowChartFailure(const ChartFailure& failure)
{
    switch (failure.kind) {
    case ChartFailure::Kind::Graphics:
        GraphicsFailedBox();
        break;
    case ChartFailure::Kind::GraphicsUnowned:
        ShowMessage(nullptr, MsgIconError, "Error", "Graphical operation failed");
        break;
    case ChartFailure::Kind::SaveImage:
        ShowMessage(MessageMainWindow(), MsgIconError, "Error", "Failed to save bitmap image to file\n%s",
                    failure.argument.c_str());
        break;
    case ChartFailure::Kind::LoadImage:
        ShowMessage(MessageMainWindow(), MsgOk | MsgIconError, "Image Load Error", "Failed to load image %s",
                    failure.argument.c_str());
        break;
    case ChartFailure::Kind::MarkWithText:
        ShowInternalError(InternalError::MarkWithText);
        break;
    case ChartFailure::Kind::PlacementClash:
        ShowInternalError(InternalError::PlacementClash);
        break;
    }
}
