#include "app/ChartFailures.h"

#include "annotations/ChartFailure.h"
#include "messages/Messages.h"

#include <QCoreApplication>

void ShowChartFailure(const ChartFailure& failure)
{
    const QString argument = QString::fromStdString(failure.argument);
    switch (failure.kind) {
    case ChartFailure::Kind::Graphics:
        GraphicsFailedBox();
        break;
    case ChartFailure::Kind::GraphicsUnowned:
        ShowMessage(nullptr, MsgIconError, QCoreApplication::translate("Messages", "Error"),
                    QCoreApplication::translate("Messages", "Graphical operation failed"));
        break;
    case ChartFailure::Kind::SaveImage:
        ShowMessage(MessageMainWindow(), MsgIconError, QCoreApplication::translate("Messages", "Error"),
                    QCoreApplication::translate("Messages", "Failed to save bitmap image to file\n%1").arg(argument));
        break;
    case ChartFailure::Kind::LoadImage:
        ShowMessage(MessageMainWindow(), MsgOk | MsgIconError,
                    QCoreApplication::translate("Messages", "Image Load Error"),
                    QCoreApplication::translate("Messages", "Failed to load image %1").arg(argument));
        break;
    case ChartFailure::Kind::MarkWithText:
        ShowInternalError(InternalError::MarkWithText);
        break;
    case ChartFailure::Kind::PlacementClash:
        ShowInternalError(InternalError::PlacementClash);
        break;
    }
}
