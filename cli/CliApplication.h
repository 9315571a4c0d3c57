#pragma once
// The application object lineary-cli runs under. The subcommands that paint (reports and
// the kin chart) need Qt's GUI module for fonts and painting but never show a window, so
// where there is no display they use the offscreen platform; the others stay on QtCore
// and run anywhere.
#include <QCoreApplication>
#include <memory>

namespace cli {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool paints);

} // namespace cli
