#include "app/RangesMenu.h"

#include "settings/AppSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// The names of the page's buttons, with an accelerator each for the menu.
QString ItemText(RangeChoice choice)
{
    switch (choice) {
    case RangeChoice::Man: return RangesMenu::tr("&Man");
    case RangeChoice::Woman: return RangesMenu::tr("&Woman");
    case RangeChoice::Child: return RangesMenu::tr("&Child");
    case RangeChoice::FitSpeaker: break;
    }
    return RangesMenu::tr("&Fit to this speaker");
}

} // namespace

RangesMenu::RangesMenu(QMenu* menu, std::function<void(RangeChoice)> apply) : QObject(menu)
{
    // A preset, once applied, stays the current one until the ranges change; fitting to the
    // speaker is a deed, not a state.
    auto* presets = new QActionGroup(this);
    presets->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const RangeChoice choice :
         {RangeChoice::Man, RangeChoice::Woman, RangeChoice::Child, RangeChoice::FitSpeaker}) {
        QAction* item = menu->addAction(ItemText(choice));
        if (choice != RangeChoice::FitSpeaker) {
            item->setCheckable(true);
            presets->addAction(item);
        }
        connect(item, &QAction::triggered, this, [apply, choice] { apply(choice); });
        items[static_cast<size_t>(choice)] = item;
    }
    connect(menu, &QMenu::aboutToShow, this, &RangesMenu::MarkCurrent);
    MarkCurrent();
}

void RangesMenu::MarkCurrent()
{
    const std::optional<RangeChoice> shown = PresetShown(Settings().ViewArea);
    for (const RangeChoice choice : {RangeChoice::Man, RangeChoice::Woman, RangeChoice::Child})
        Item(choice)->setChecked(shown == choice);
}
