// The single-line edit control on the toolkit's side. Every change of its text,
// whether the program's or the user's, is reported through onChange after it is made.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win16::qt {

class EditField;

// Keeps the user's edits within the field: a change that would make the text wider
// than the field (unless it scrolls) or longer than the limit keeps only as much of
// what was typed or pasted as fits.
class EditFieldValidator final : public QValidator {
public:
    explicit EditFieldValidator(EditField& field);
    State validate(QString& input, int& pos) const override;

private:
    EditField& field_;
};

class EditField final : public QLineEdit {
public:
    explicit EditField(bool scrolls);

    // The program's text. Bytes that are not valid UTF-8 are shown as Windows-1252 and
    // given back unchanged until the user edits the field.
    void SetAnsiText(std::string_view text);
    std::string AnsiText() const;

    void SetLimit(size_t bytes);  // 0: none
    // A one-pixel border, as the controls of a dialog have, instead of the toolkit's
    // wider frame: a field holds as many characters as its width gives.
    void SetBorder(bool border);
    // Byte offsets into the text; an end of -1 or past the text is its end, a start of
    // -1 leaves no selection. The caret goes to the end.
    void SelectBytes(int start, int end);

    std::function<void()> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class EditFieldValidator;
    bool Fits(const QString& text) const;
    bool Grows(const QString& text) const;
    int IndexOfByte(int offset) const;
    void TextChanged();

    bool scrolls_;
    size_t limit_ = 0;
    bool border_ = false;
    QString accepted_;                     // the text as last reported
    std::optional<std::string> original_;  // the program's bytes, until the user edits
    bool singleBytes_ = false;             // ... shown as Windows-1252
    EditFieldValidator validator_;
};

}  // namespace win16::qt
