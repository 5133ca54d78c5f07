// Search > Find, Replace and Next over the Equations window: the Find and Replace dialogs keep their
// texts and options between uses, and the two share the text to find.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace qor::shell {

class TEquationForm;
class TReplaceDialog;

// Options bits of the dialogs.
inline constexpr std::uint8_t FindWholeWord = 1;
inline constexpr std::uint8_t FindMatchCase = 2;

// Searches the Equations editor for text from the selection start to the end; selects the match and
// gives the window the focus, or beeps. True when found.
bool FindInEquations(TEquationForm& form, const QString& text, std::uint8_t options);
// The replace step: a selection that is a match of findText with the options (its letter case with
// Match case, a whole word with Match whole word only) is replaced, any other selection is left as it is;
// then the next match is searched from the caret; with all, every further match is replaced.
void ReplaceInEquations(TEquationForm& form, const QString& findText, const QString& replaceText,
                        std::uint8_t options, bool all);

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  TFindDialog(QWidget* parent, TEquationForm& equations);
  bool FirstSearch = true;
  std::uint8_t Options = 0;
  bool FromCursor = true;
  QString FindText;
  int CallerTag = 1;
  TReplaceDialog* Replace = nullptr;
  // Activation: fields from the remembered state.
  void Activate();
  void FindNextClick();
  void TopOfFileClick() { FirstSearch = true; }
  QLineEdit* FindWhat;
  QCheckBox* WholeWord;
  QCheckBox* MatchCase;
  QGroupBox* StartAt;
  QRadioButton* CursorPosRB;
  QRadioButton* TopRB;
  QPushButton* Cancel;

 private:
  TEquationForm& equations_;
};

class TReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  TReplaceDialog(QWidget* parent, TEquationForm& equations);
  bool FirstSearch = true;
  bool ReplaceAllMode = false;
  std::uint8_t Options = 0;
  bool FromCursor = true;
  QString FindText;
  QString ReplaceText;
  TFindDialog* Find = nullptr;
  void Activate();
  void FindNextClick();
  void ReplaceClick();
  void ReplaceAllClick();
  void TopOfFileClick() { FirstSearch = true; }
  QLineEdit* FindWhat;
  QLineEdit* ReplaceWith;
  QCheckBox* WholeWord;
  QCheckBox* MatchCase;
  QRadioButton* CursorPosRB;
  QRadioButton* TopRB;
  QPushButton* Cancel;

 private:
  void ReadDialog();
  TEquationForm& equations_;
};

}  // namespace qor::shell
