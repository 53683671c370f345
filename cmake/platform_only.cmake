# What only platform/ may use: the system headers and the C library calls
# that talk to the terminal, processes, signals, devices and the file
# system (the layers above reach files through platform/). This is the one
# list; cmake/check_layer.cmake applies it to every layer above platform/.
# A header entry may end in "/" to cover a whole directory of headers.
set(TALVEN_PLATFORM_ONLY_HEADERS
    curses.h ncurses.h ncursesw/ term.h termios.h termio.h unistd.h
    signal.h csignal spawn.h fcntl.h poll.h dirent.h pwd.h grp.h
    langinfo.h dlfcn.h pty.h utmp.h filesystem sys/ linux/)
set(TALVEN_PLATFORM_ONLY_CALLS
    fork vfork execl execle execlp execv execve execvp execvpe fexecve
    system popen pclose posix_spawn posix_spawnp ioctl
    tcgetattr tcsetattr tcdrain tcflush cfmakeraw isatty ttyname
    signal sigaction sigprocmask pthread_sigmask kill raise alarm
    waitpid wait wait4 setuid setgid seteuid setegid chdir)
