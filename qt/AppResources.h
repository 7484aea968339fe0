// The application's compiled-in resources (icon 128 of the original tool).
#pragma once

#include <QIcon>

// Registers the resources of this static library; safe to call repeatedly.
void InitAppResources();
QIcon AppIcon();
