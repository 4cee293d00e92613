#pragma once
// Text that the program itself writes into an edit box. An edit box's length
// limit is meant for what the user types or pastes; QLineEdit::setText would
// cut a longer text off at it, so the limit is raised to fit the text and put
// back as soon as the text fits it again.

class QLineEdit;
class QString;

namespace huetap {

void SetEditText(QLineEdit* edit, const QString& text);

} // namespace huetap
