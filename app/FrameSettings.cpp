#include "app/FrameSettings.h"

QString ListDisplayName(const ListSlot& slot, int number, const QString& fallbackPrefix) {
  if (!slot.Defined()) return fallbackPrefix + QString::number(number);
  if (!slot.name.isEmpty()) return slot.name;
  // Stored paths may come from a Windows settings file, so both separators count.
  const qsizetype cut = std::max(slot.path.lastIndexOf(u'/'), slot.path.lastIndexOf(u'\\'));
  return slot.path.mid(cut + 1);
}
