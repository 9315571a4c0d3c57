#include "individuals/frmInput.h"

#include "app/frmMain.h"

frmInput::frmInput(frmMain& main) : QDialog(&main), main_(main) {}
frmInput::~frmInput() = default;
void frmInput::Form_Load() {}
void frmInput::cOK_Click() {}
void frmInput::cCancel_Click() {}
void frmInput::cIndividual_Click() {}
