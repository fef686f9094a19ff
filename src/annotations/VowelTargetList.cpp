/*
 * Edits the vowel targets, calling the change handler after each actual change; a Remove outside
 * the list does not call it.
 */
#include "annotations/VowelTargetList.h"

void VowelTargetList::Add(VowelTarget target)
{
    targets.push_back(std::move(target));
    Changed();
}

void VowelTargetList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    targets.erase(targets.begin() + index);
    Changed();
}

void VowelTargetList::Replace(std::vector<VowelTarget> all)
{
    targets = std::move(all);
    Changed();
}
