#pragma once
// A label that shows a value under a fixed name (the age under "Age"): screen readers get
// the name from the accessible name and the value shown as the label's text and value.
#include <QLabel>

class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent = nullptr);
};
