#pragma once

// The file manager's folder-relative calls take the names of entries as posix/ hands them out.

#include "posix/EntryName.h"
