// The report form: title, user and date ranges, two sort keys and the
// destination, edited field by field into the ReportRequest of the state,
// and the pop-up that asks for the output file name.
#include "ruvak/report_form.h"

#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/window.h"

namespace ruvak {
namespace {

// The labels in kFields all end in column 19, so column 20 stays blank and each value starts at
// 21. "From USERNAME:" has 14 characters from column 6 and ends at 19.
constexpr int kFieldCol = 21;
constexpr int kFieldCount = 8;
constexpr int kTitleWidth = 50, kUserWidth = 20, kDateWidth = 8;
// The name starts at column 20 in the pop-up, so 58 columns end at 77 and the blank that
// DrawEdited adds takes 78, within the window's right edge of 79.
constexpr int kFileNameWidth = 58;

struct FieldPlace {
  int row;
  int label_col;
  const char* label;
};
// Fields 1..8 (entry 0 unused).
constexpr FieldPlace kFields[kFieldCount + 1] = {
    {0, 0, ""},
    {7, 7, "Report Title:"},
    {9, 6, "From USERNAME:"},
    {11, 17, "to:"},
    {13, 10, "From DATE:"},
    {15, 17, "to:"},
    {17, 7, "Primary sort:"},
    {19, 5, "Secondary sort:"},
    {21, 10, "Output to:"},
};

// Shared by EditText and EditDate. Left and Right are not among these keys because both editors
// work only at the end of the value, so those two keys beep there.
bool IsExitKey(const Key& k) {
  return IsChar(k, kF5Code) || IsChar(k, kReturn) || IsChar(k, kEscape) ||
         IsExtended(k, platform::scan::kUp) ||
         IsExtended(k, platform::scan::kDown);
}

// The field drawn for editing: value in the bar colours, a blank after it,
// the cursor visible behind the value.
void DrawEdited(ReportState& st, int row, int col, int width,
                const std::string& value) {
  const shared::Colors& c = st.settings.colors;
  // Drawing moves the cursor, so it is hidden first and placed last. A full date field at column
  // 21 leaves it at column 29, on the extra blank.
  shared::ShowCursor(st.screen, false);
  PutTextIn(st, row, col, c.bar_fg, c.bar_bg,
            shared::PadRight(value, static_cast<size_t>(width)));
  PutText(st, row, col + width, c.text, " ");
  shared::Locate(st.screen, row, col + static_cast<int>(value.size()));
  shared::ShowCursor(st.screen, true);
}

// The field as it stands when not edited.
void DrawPlain(ReportState& st, int row, int col, int width,
               const std::string& value) {
  shared::ShowCursor(st.screen, false);
  // Padding to the full width replaces every bar-coloured cell, also those behind a short value.
  PutText(st, row, col, st.settings.colors.text,
          shared::PadRight(value, static_cast<size_t>(width)));
}

// Prints text at the cursor in the bar colours.
void TypeText(ReportState& st, const std::string& text) {
  // Prints wherever the cursor stands, so callers must have left it at the end of the value.
  shared::SetColor(st.screen, st.settings.colors.bar_fg,
                   st.settings.colors.bar_bg);
  shared::Print(st.screen, text);
}

// First option label of a choice list and its own letters.
int ListBase(int field) { return field == 8 ? 3 : 0; }

// Returns a reference into the request, so an assignment in EditChoiceList changes the request at
// once. Values run 0..2 and count from ListBase: field 8 with value 1 is kOptionLabels[4], "DISK".
int16_t& ListValue(ReportRequest& r, int field) {
  if (field == 6) return r.primary_sort;
  if (field == 7) return r.secondary_sort;
  return r.output_to;
}

void DrawList(ReportState& st, int field, bool edited) {
  const shared::Colors& c = st.settings.colors;
  const int chosen = ListValue(st.request, field);
  const int base = ListBase(field);
  int col = kFieldCol;
  // All three choices are redrawn each time, which also wipes the bar from the one left. For a
  // sort list they start at columns 21, 31 and 44.
  for (int i = 0; i < 3; ++i) {
    const std::string text = std::string(" ") + kOptionLabels[base + i] + " ";
    if (i == chosen) {
      PutTextIn(st, kFields[field].row, col,
                edited ? st.blink_bar_fg : c.bar_fg, c.bar_bg, text);
      // The terminal's cursor rests on the choice being edited.
      if (edited) shared::SetFocus(st.screen, kFields[field].row, col + 1);
    } else {
      PutText(st, kFields[field].row, col, c.text, text);
    }
    col += static_cast<int>(text.size());
  }
}

// The added 3 keeps the remainder from going negative: -1 becomes 2, and 3 becomes 0.
int Wrap(int value) { return (value + 3) % 3; }

// The choice a letter key picks in a list, or -1 when the letter is not
// one of the list's own.
int LetterChoice(int field, uint8_t ch) {
  // The field has to decide, because D stands for DATE in the sort lists but for DISK in the
  // output list.
  const uint8_t up = shared::UpperLetter(ch);
  if (field == 8) {
    if (up == 'S') return kOutputScreen;
    if (up == 'D') return kOutputDisk;
    if (up == 'P') return kOutputPrinter;
    return -1;
  }
  if (up == 'U') return kSortUser;
  if (up == 'A') return kSortApplication;
  if (up == 'D') return kSortDate;
  return -1;
}

// Edits one of the three choice lists; returns the key that left it.
Key EditChoiceList(ReportState& st, int field) {
  int16_t& value = ListValue(st.request, field);
  while (true) {
    // The secondary key may not rest on the primary one, so it moves one further in the direction
    // of travel. With primary 1, Left from 2 lands on 1 and goes on to 0; Home with primary 0 ends
    // on 1. This runs before drawing, so the forbidden choice is not shown.
    if (field == 7 && value == st.request.primary_sort) {
      const bool back = IsExtended(st.last_key, platform::scan::kLeft);
      value = static_cast<int16_t>(Wrap(value + (back ? -1 : 1)));
    }
    DrawList(st, field, true);
    ClickIfPending(st);
    const Key k = GetKey(st);
    if (IsChar(k, kReturn) || IsExtended(k, platform::scan::kDown) ||
        IsExtended(k, platform::scan::kUp)) {
      // Drawn again without the blinking colour, since the form stays on screen while another
      // field is edited.
      DrawList(st, field, false);
      return k;
    }
    if (IsChar(k, kF5Code) || IsChar(k, kEscape)) return k;
    if (IsChar(k, ' ') || IsExtended(k, platform::scan::kRight)) {
      value = static_cast<int16_t>(Wrap(value + 1));
    } else if (IsExtended(k, platform::scan::kLeft)) {
      value = static_cast<int16_t>(Wrap(value - 1));
    } else if (IsExtended(k, platform::scan::kHome)) {
      value = 0;
    } else if (IsExtended(k, platform::scan::kEnd)) {
      value = 2;
    } else if (k.ch != 0 && LetterChoice(field, k.ch) >= 0 &&
               !(field == 7 &&
                 LetterChoice(field, k.ch) == st.request.primary_sort)) {
      value = static_cast<int16_t>(LetterChoice(field, k.ch));
    } else {
      ErrorBeep(st);
    }
  }
}

// Edits field 1..8 of the form; returns its exit key.
Key EditField(ReportState& st, int field) {
  ReportRequest& r = st.request;
  const int row = kFields[field].row;
  switch (field) {
    case 1:
      return EditText(st, row, kFieldCol, kTitleWidth, r.report_title, true);
    case 2:
      return EditText(st, row, kFieldCol, kUserWidth, r.from_user, false);
    case 3:
      return EditText(st, row, kFieldCol, kUserWidth, r.to_user, false);
    case 4:
      return EditDate(st, row, kFieldCol, r.from_date);
    case 5:
      return EditDate(st, row, kFieldCol, r.to_date);
    default:
      return EditChoiceList(st, field);
  }
}

}  // namespace

std::string DefaultTitle(const platform::DateTime& today) {
  // SignedNumber supplies the blank before the day. The month must be 1..12, as it indexes
  // kMonthNames directly.
  return std::string("System Usage Report as of ") + kMonthNames[today.month] +
         SignedNumber(today.day) + ", " + std::to_string(today.year);
}

void FillFormDefaults(ReportRequest& r, const platform::DateTime& today) {
  // Only empty or unchosen entries are filled, so what was entered earlier in the run survives a
  // return to the form. A field the user empties gets its default again the next time the form is
  // shown.
  if (r.report_title.empty()) r.report_title = DefaultTitle(today);
  if (r.from_user.empty()) r.from_user = "A";
  if (r.to_user.empty()) r.to_user = "Z";
  if (r.from_date.empty()) r.from_date = "00-00-00";
  if (r.to_date.empty()) r.to_date = shared::DateText(today);
  if (r.primary_sort == kNotChosen) r.primary_sort = kSortUser;
  if (r.secondary_sort == kNotChosen) r.secondary_sort = kSortApplication;
  if (r.output_to == kNotChosen) r.output_to = kOutputScreen;
}

Key EditText(ReportState& st, int row, int col, int width, std::string& value,
             bool keep_case) {
  DrawEdited(st, row, col, width, value);
  Key k;
  while (true) {
    ClickIfPending(st);
    k = GetKey(st);
    if (IsExitKey(k)) break;
    if (IsExtended(k, platform::scan::kDelete)) {
      // Delete clears the whole field, not one character.
      value.clear();
      DrawEdited(st, row, col, width, value);
    } else if (IsChar(k, kBackspace)) {
      if (value.empty()) {
        ErrorBeep(st);
      } else {
        value.pop_back();
        const int at = col + static_cast<int>(value.size());
        // Printing the blank moves the cursor on, so it is set back afterwards. With "ABC" at
        // column 21, the blank covers column 23 and the cursor returns there.
        shared::Locate(st.screen, row, at);
        TypeText(st, " ");
        shared::Locate(st.screen, row, at);
      }
    } else if (k.ch >= 32 && k.ch <= 127) {
      uint8_t ch = k.ch;
      if (!keep_case) ch = shared::UpperLetter(ch);
      if (static_cast<int>(value.size()) >= width) {
        ErrorBeep(st);
      } else {
        value.push_back(static_cast<char>(ch));
        TypeText(st, std::string(1, static_cast<char>(ch)));
      }
    } else {
      ErrorBeep(st);
    }
  }
  DrawPlain(st, row, col, width, value);
  return k;
}

bool DateDigitAllowed(const std::string& value, char digit) {
  // The length tells which digit comes next: 0 and 1 are the month, 3 and 4 the day. After "1" a 3
  // is refused, and after "12-3" a 2 is. Zeros pass, as in "00-00-00".
  const size_t n = value.size();
  if (n >= 8) return false;
  if (n == 0 && digit > '1') return false;
  if (n == 1 && value[0] == '1' && digit > '2') return false;
  if (n == 3 && digit > '3') return false;
  if (n == 4 && value[3] == '3' && digit > '1') return false;
  return true;
}

Key EditDate(ReportState& st, int row, int col, std::string& value) {
  DrawEdited(st, row, col, kDateWidth, value);
  Key k;
  while (true) {
    ClickIfPending(st);
    k = GetKey(st);
    if (IsExitKey(k)) break;
    if (IsExtended(k, platform::scan::kDelete)) {
      // This value is already full, so further digits beep until Backspace makes room.
      value = "00-00-00";
      DrawEdited(st, row, col, kDateWidth, value);
    } else if (IsChar(k, kBackspace)) {
      if (value.empty()) {
        ErrorBeep(st);
      } else {
        const size_t n = value.size();
        // A dash goes together with the digit before it: "12-" becomes "1" and "12-31-" becomes
        // "12-3". Lengths 2 and 5 therefore do not remain between keys, which DateDigitAllowed
        // relies on.
        value.resize(n == 3 || n == 6 ? n - 2 : n - 1);
        DrawEdited(st, row, col, kDateWidth, value);
      }
    } else if (k.ch >= '0' && k.ch <= '9') {
      const char digit = static_cast<char>(k.ch);
      if (!DateDigitAllowed(value, digit)) {
        ErrorBeep(st);
      } else {
        value.push_back(digit);
        TypeText(st, std::string(1, digit));
        // The dash follows the second and fourth digit by itself: typing 1 and 2 gives "12-".
        if (value.size() == 2 || value.size() == 5) {
          value.push_back('-');
          TypeText(st, "-");
        }
      }
    } else {
      ErrorBeep(st);
    }
  }
  DrawPlain(st, row, col, kDateWidth, value);
  return k;
}

bool AskOutputFile(ReportState& st) {
  if (st.request.output_to != kOutputDisk) return true;
  const shared::Colors& c = st.settings.colors;
  // The whole screen is saved before the window is drawn, so that a cancelled pop-up gives the
  // form back as it was.
  const shared::CellBuffer saved = shared::SaveRegion(st.screen, 1, 1, 25, 80);
  int style = 2, explode = -1, shadow = 0;
  std::string title;
  shared::DrawWindow(st.screen, 14, 2, 14, 79, style, c.frame, c.background,
                     explode, shadow, -1, title);
  PutText(st, 14, 3, c.title, "Output filename: ");
  const Key k =
      EditText(st, 14, 20, kFileNameWidth, st.request.output_file, false);
  // An emptied name counts as a cancel, like [ESC]. Every other exit key accepts the name, Up and
  // Down included. Edits go straight into the request, so [ESC] does not bring the earlier name
  // back.
  if (IsChar(k, kEscape) || st.request.output_file.empty()) {
    shared::RestoreRegion(st.screen, saved, 1, 1, 25, 80);
    return false;
  }
  return true;
}

// The form: drawn with its defaults, then edited field by field.
ReportStep ShowReportForm(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "P R I N T   R E P O R T");
  PutText(st, 24, 20, c.title, "[ESC] - ABORT/EXIT    [F5] - PRINT REPORT");
  // Defaults must be in place before the lists are drawn, or no choice would carry the bar.
  FillFormDefaults(st.request, platform::Now());
  for (int f = 1; f <= kFieldCount; ++f) {
    PutText(st, kFields[f].row, kFields[f].label_col, c.title,
            kFields[f].label);
  }
  const ReportRequest& r = st.request;
  PutText(st, 7, kFieldCol, c.text, r.report_title);
  PutText(st, 9, kFieldCol, c.text, r.from_user);
  PutText(st, 11, kFieldCol, c.text, r.to_user);
  PutText(st, 13, kFieldCol, c.text, r.from_date);
  PutText(st, 15, kFieldCol, c.text, r.to_date);
  for (int f = 6; f <= kFieldCount; ++f) DrawList(st, f, false);

  int field = 1;
  while (true) {
    const Key k = EditField(st, field);
    if (IsChar(k, kF5Code)) {
      // When the pop-up is cancelled, field is unchanged and the same field is edited again.
      if (AskOutputFile(st)) return ReportStep::RunReport;
    } else if (IsChar(k, kEscape)) {
      return ReportStep::ShowReportMenu;
    } else if (IsExtended(k, platform::scan::kUp)) {
      field = field == 1 ? kFieldCount : field - 1;
    } else {
      // [RETURN] and Down both arrive here. The order is a ring: 8 leads to 1, and Up from 1 leads
      // to 8.
      field = field == kFieldCount ? 1 : field + 1;
    }
  }
}

}  // namespace ruvak
