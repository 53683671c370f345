// The sub-menus: a block of TALVEN.SUB per main entry, loaded through the
// access filter, shown with the key loop of the main menu, the shortcut that
// runs a sole entry at once, and what follows when its key loop ends.
#include "talven/shell.h"

namespace talven {
namespace {

// Acts on the way the sub-menu's key loop ended.
ShellStep AfterSubMenuLoop(ShellState& st) {
  while (true) {
    switch (MenuKeyLoop(st)) {
      case LoopEnd::Escape:
        ClearMenuArea(st);
        UpdateClock(st);
        st.menu.selection = 0;
        st.menu.previous_bar = 0;
        return ShellStep::ShowMainMenu;
      case LoopEnd::LogOff:
        return ShellStep::ShowLogo;
      case LoopEnd::Exit:
        return ShellStep::End;
      case LoopEnd::Chosen:
        if (st.settings.mouse == 1) MouseHide(st);
        DrawEntryPlain(st, st.menu.selection);
        st.launch_index = st.menu.selection;
        return ShellStep::LaunchEntry;
      case LoopEnd::OwnRights:
        st.menu.key = Key{};
        break;
    }
  }
}

// "This menu is empty." in the middle of the menu area.
void ShowEmptyMenu(ShellState& st) {
  ClearMenuArea(st);
  shared::ShowCursor(st.screen, false);
  PutText(st, 15, 30, st.settings.colors.title, "This menu is empty.");
}

}  // namespace

// Shows the sub-menu of the main entry at the selection and runs it.
ShellStep ShowSubMenu(ShellState& st) {
  MenuState& m = st.menu;
  const int sub_menu = st.entries[static_cast<size_t>(m.selection)].sub_menu;
  ClearTitlePane(st);
  PutText(st, 6, 3, st.settings.colors.title, m.caption);
  ShowMenuStatus(st);
  m.level = 2;
  LoadSubMenu(st, sub_menu);
  m.selection = 0;
  m.previous_bar = 0;
  if (m.empty) {
    ShowEmptyMenu(st);
    m.key = Key{};
    return AfterSubMenuLoop(st);
  }
  ClearMenuArea(st);
  UpdateClock(st);
  if (st.settings.auto_run == 1 && m.last_index == 0) {
    if (!CheckEntryPassword(st, st.entries[0])) {
      m.selection = 0;
      m.previous_bar = 0;
      return ShellStep::ShowMainMenu;
    }
    st.launch_index = 0;
    return ShellStep::LaunchEntry;
  }
  DrawMenuEntries(st);
  if (!m.remembered_sub.empty()) {
    bool found = false;
    for (int i = 0; i <= m.last_index && !found; ++i) {
      if (st.entries[static_cast<size_t>(i)].title == m.remembered_sub) {
        m.selection = i;
        found = true;
      }
    }
    if (!found) m.remembered_sub.clear();
  }
  m.key = Key{};
  return AfterSubMenuLoop(st);
}

// The current sub-menu drawn again and its key loop resumed, the bar where
// it was (after a launch that was given up or could not run).
ShellStep SubMenuKeyLoop(ShellState& st) {
  if (st.menu.empty) {
    ShowEmptyMenu(st);
  } else {
    DrawMenuEntries(st);
  }
  st.menu.key = Key{};
  return AfterSubMenuLoop(st);
}

// Fills the entry table from block m of TALVEN.SUB with the entries the user
// may see.
void LoadSubMenu(ShellState& st, int sub_menu) {
  MenuState& m = st.menu;
  int count = 0;
  RecordFile file =
      OpenMenuFile(SystemPath(st, "TALVEN.SUB"), shared::kSubRecordSize);
  {
    std::string bytes;
    for (int offset = 0;; ++offset) {
      const int index = shared::kSubBlockSize * sub_menu + offset;
      if (!ReadRecord(file, index, &bytes)) break;
      const shared::SubMenuRecord r = shared::DecodeSubMenuRecord(bytes);
      MenuEntry& e = st.entries[static_cast<size_t>(count)];
      e.title = r.title;
      e.password = r.password;
      e.access = r.access;
      e.drive = r.drive;
      e.directory = r.directory;
      e.command = r.command;
      if (e.title.empty()) break;
      if (EntryVisible(m, e.access)) {
        ++count;
        if (count == kEntrySlots) break;
      }
    }
  }
  m.last_index = count - 1;
  m.empty = count == 0;
}

}  // namespace talven
