#pragma once
// What the window shows while Open builds the lookup indexes an older family file lacks:
// a modal progress dialog with a Cancel button, made only once there is such work.
#include "db/RecordStore.h"

class QWidget;

// The progress for Database::OpenOptions::indexProgress: the dialog over `parent` appears at
// the first call and goes with the callback; after Cancel it answers false.
IndexProgress IndexBuildProgress(QWidget* parent);
