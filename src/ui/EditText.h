#pragma once
// Text that the program itself writes into an edit box. An edit box's length
// limit is meant for what the user types or pastes; QLineEdit::setText would
// cut a longer text off at it, so the limit is raised to fit the text and put
// back as soon as the text fits it again.
// Also: the width an edit box needs to show a number of digits whole.

class QLineEdit;
class QString;

namespace huetap {

void SetEditText(QLineEdit* edit, const QString& text);

// The length limit for what the user types or pastes, also while the
// program's own longer text has the box's limit raised.
int TypedLimit(const QLineEdit* edit);

// Widens the box, if need be, so that `digits` of the widest digit show
// whole in its font and style, with room for the text cursor.
void FitDigits(QLineEdit* edit, int digits);

} // namespace huetap
