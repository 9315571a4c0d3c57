#include "individuals/frmListIndividual.h"

#include "app/frmMain.h"

frmListIndividual::frmListIndividual(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {}
frmListIndividual::~frmListIndividual() = default;
void frmListIndividual::Form_Load() {}
void frmListIndividual::LoadNames() {}
void frmListIndividual::SelectIndividual() {}
