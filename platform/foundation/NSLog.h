#pragma once

// The system log: one line on standard error, "2026-12-22 15:24:13.123 <process>[<pid>:<tid>]
// <message>", written with a single write so that lines of different threads never mix. The
// message is formed as stringWithFormat forms it; a line feed ends it unless it ends in one.

void NSLog(const char* format, ...);
