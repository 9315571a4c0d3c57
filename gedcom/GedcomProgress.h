#pragma once
// Long work reports how far it is (0..100) and learns whether to go on: the callback
// returns false when the user cancelled. An empty callback means nobody is watching.
#include <QString>
#include <functional>

namespace gedcom {

using GedcomProgress = std::function<bool(int percent, const QString& phase)>;

} // namespace gedcom
