#include "platform/PaintBox.h"
// The paint box is header-only; this unit carries its meta-object code.
#include "moc_PaintBox.cpp"
