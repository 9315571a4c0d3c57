#include "individuals/frmSex.h"

#include "app/frmMain.h"

frmSex::frmSex(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {}
frmSex::~frmSex() = default;
void frmSex::Form_Load() {}
void frmSex::Command1_Click() {}
