/*
 * Turns the forms' pipe-separated filter text into Qt name filters and runs the open or save
 * dialog through the replaceable FileDialogs service. CommonDialog::Show packs its public fields
 * into a FileDialogRequest, hands it to whatever FileDialogs::Current() returns, and copies the
 * answer back. The Qt implementation builds a stock QFileDialog, or a WrittenNameDialog when a
 * save must confirm overwriting a file other than the chosen name. Filter indices stay 1-based on
 * both sides of the call.
 */
#include "platform/shell/CommonDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <memory>

namespace shell {
namespace {

// Every separator marks a boundary, so empty pieces are kept: "a||b" gives "a", "", "b", a
// trailing separator gives a final "", and "" gives one empty piece. The loop runs while start <=
// size so that the piece after the last separator is emitted.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Only spaces are removed; tabs and other whitespace stay.
std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A save dialog that asks before replacing the file the caller will really write, which
// may carry an extension the chosen name lacks.
class WrittenNameDialog final : public QFileDialog {
 public:
  WrittenNameDialog(QWidget* owner, WrittenNameRule rule) : QFileDialog(owner), rule_(std::move(rule)) {
    setOption(QFileDialog::DontUseNativeDialog, true);  // only this dialog's accept() can ask
    // The stock question would ask about the chosen name; accept() below asks about the written
    // one instead.
    setOption(QFileDialog::DontConfirmOverwrite, true);
  }

  // Maps the first selected file through the rule; if that file exists and the user does not
  // answer Yes, it returns without accepting and the dialog stays open. An empty selection is
  // accepted unchanged.
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QString written = QString::fromStdString(rule_(files.first().toStdString()));
      if (QFileInfo::exists(written) &&
          QMessageBox::warning(this, windowTitle(),
                               tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(written).fileName()),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    }
    QFileDialog::accept();
  }

 private:
  WrittenNameRule rule_;
};

class QtFileDialogs final : public FileDialogs {
 public:
  FileDialogAnswer Run(const FileDialogRequest& request) override {
    // Only a save with both a written-name rule and the overwrite flag needs the custom dialog;
    // otherwise the stock confirmation, set below, is enough.
    const bool asksHere = request.save && request.writtenName && (request.flags & DialogFlag::OverwritePrompt);
    std::unique_ptr<QFileDialog> owned(asksHere ? new WrittenNameDialog(request.owner, request.writtenName)
                                                : new QFileDialog(request.owner));
    QFileDialog& dialog = *owned;
    QStringList names;
    for (const FileFilter& f : request.filters) names << QString::fromStdString(QtNameFilter(f));
    dialog.setNameFilters(names);
    // An index of 0 or above the filter count leaves Qt's default selection.
    if (request.filterIndex >= 1 && request.filterIndex <= names.size())
      dialog.selectNameFilter(names[request.filterIndex - 1]);
    if (request.save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      // When asksHere holds, the overwrite flag is set, so this line would clear
      // DontConfirmOverwrite again and the stock question would come on top of the custom one.
      if (!asksHere)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & DialogFlag::OverwritePrompt));
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode((request.flags & DialogFlag::FileMustExist) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::ReadOnly, false);
    }
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));

    FileDialogAnswer answer;
    // A cancel returns the default answer: not accepted, empty name, index 1.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().first().toStdString();
    // indexOf gives -1 when the selected text matches none built here, and then the request's
    // index is echoed back. Example: filters A and B, B chosen, indexOf 1, filterIndex 2.
    int chosen = int(names.indexOf(dialog.selectedNameFilter()));
    answer.filterIndex = chosen >= 0 ? chosen + 1 : request.filterIndex;
    return answer;
  }
};

}  // namespace

// Example: "Pictures|*.gif;*.png|All|*.*|" splits into "Pictures", "*.gif;*.png", "All", "*.*",
// ""; the trailing empty piece is dropped, giving two filters. Empty patterns from ";;" are
// skipped, and with an odd count the i + 1 < size test ignores the last description.
std::vector<FileFilter> ParseDialogFilter(const std::string& filter) {
  std::vector<std::string> parts = Split(filter, '|');
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f{parts[i], {}};
    for (std::string& p : Split(parts[i + 1], ';'))
      if (!p.empty()) f.patterns.push_back(std::move(p));
    filters.push_back(std::move(f));
  }
  return filters;
}

// Example: "Pictures (*.gif) " with patterns *.gif and *.png is trimmed, its closing "(...)" cut,
// giving "Pictures (*.gif *.png)". Without patterns the list is "*"; an empty description gives
// just "(*.gif)".
std::string QtNameFilter(const FileFilter& filter) {
  std::string description = TrimmedRight(filter.description);
  std::string::size_type open = description.rfind('(');
  if (!description.empty() && description.back() == ')' && open != std::string::npos)
    description = TrimmedRight(description.substr(0, open));
  std::string text = description.empty() ? std::string("(") : description + " (";
  for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
    if (i != 0) text.push_back(' ');
    text.append(filter.patterns[i]);
  }
  if (filter.patterns.empty()) text.push_back('*');
  text.push_back(')');
  return text;
}

// A function-local static, so the Qt implementation is built on first use only.
FileDialogs& FileDialogs::Real() {
  static QtFileDialogs dialogs;
  return dialogs;
}

// Only a save passes WrittenName on; an open always sends an empty rule.
bool CommonDialog::Show(bool save) {
  FileDialogRequest request{save,        ParseDialogFilter(DialogFilter), DialogFilterIndex, DialogFileName,
                            DialogFlags, Owner,                           save ? WrittenName : WrittenNameRule()};
  FileDialogAnswer answer = FileDialogs::Current().Run(request);
  // An accepted answer with an empty name also counts as a cancel; DialogFilterIndex then keeps
  // its value.
  cancelled_ = !answer.accepted || answer.fileName.empty();
  if (cancelled_) {
    DialogFileName.clear();
    return false;
  }
  DialogFileName = answer.fileName;
  DialogFilterIndex = answer.filterIndex;
  return true;
}

}  // namespace shell
