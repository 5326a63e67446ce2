// The program folder and the process's private temporary folder.
#pragma once

#include <string>

namespace shell {

// The folder of the running executable, without a trailing "/"; "" when unknown.
std::string ProgramFolder();

// A folder of this user and this process only (mode 0700, made with mkdtemp under the
// system's temporary folder: $TMPDIR or /tmp), ending with "/". Made on the first call
// and the same for every later one; "" when it cannot be made. Fixed file names inside
// it cannot be redirected by another user's links, and two running copies do not share
// their files.
std::string PrivateTempFolder();

// Removes the folder with everything in it; the next PrivateTempFolder() makes a new one.
// Also runs at normal process exit.
void RemovePrivateTempFolder();

// Removes the private folders that earlier processes of this user left under the system's
// temporary folder when they ended without their exit hooks (a crash, a kill). A folder's
// process holds a lock on it for as long as it runs, so a running process's folder, this
// one's included, always stays; a folder made before such locks stays while a process
// with the number in its name runs. Returns how many were removed.
int RemoveStaleTempFolders();

}  // namespace shell
