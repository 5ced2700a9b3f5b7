// Starting the game program from a Windows command line.
#ifndef MORVANE_PROCESSSTART_H
#define MORVANE_PROCESSSTART_H

#include <wx/string.h>

class wxProcess;

// Starts commandLine without waiting for it, for process, which the caller
// creates with wxPROCESS_REDIRECT: the child's standard input, output and
// error are pipes held by process, and when the child ends, process gets
// OnTerminate (which, with no parent handler, deletes it), as with
// wxExecute(commandLine, wxEXEC_ASYNC, process).
//
// Returns the child's process id, which process then holds too (GetPid).
// Returns 0 when nothing was started; then *sysError holds the system's
// error code (GetLastError() on Windows, errno elsewhere), for
// wxLogSysError(*sysError, ...), and process is still the caller's to
// delete. Logs nothing itself.
//
// On Windows this is the toolkit's own start: the system finds the program
// and the program's C runtime splits the rest.
//
// Elsewhere it does what Windows would do with the line:
//  - the line is split into arguments by SplitWindowsCommandLine (cmdline.h);
//    each argument becomes bytes as the toolkit makes a file name's bytes;
//  - the program is the first argument with its backslashes turned into '/',
//    taken relative to the current directory ("bin\morvane.exe" runs
//    ./bin/morvane.exe); a bare name is never looked up on PATH, and a line
//    that begins with a blank names no program;
//  - the start itself runs the program, so every failure of that is known
//    when this returns: a missing file (ENOENT), a folder or a file that may
//    not be run (EACCES), a file that is no program of this machine
//    (ENOEXEC, never handed to a shell), a missing interpreter (ENOENT), and
//    so on, each as exec gives it; then nothing runs and 0 comes back;
//  - the child gets the further arguments as split; its own argv[0] is the
//    program path that was run (with '/'), not the Windows spelling;
//  - the child starts with SIGPIPE ignored, so that a child writing to a pipe
//    that nobody reads any more gets an error from write() (EPIPE) and goes
//    on, as on Windows, instead of being ended by the signal; it inherits no
//    descriptor of the launcher's but the three standard streams (where the
//    C library cannot have the child close them, the start marks the
//    launcher's descriptors close-on-exec instead);
//  - process gets the child's pid and its three pipe streams; their CanRead
//    never waits, and a stream whose writer is gone reports its end. The
//    child's end is noticed while the toolkit's event loop runs and handed
//    to process->OnTerminate, never from within this call.
long ExecuteCommandLine(const wxString& commandLine, wxProcess* process,
                        unsigned long* sysError);

#endif
