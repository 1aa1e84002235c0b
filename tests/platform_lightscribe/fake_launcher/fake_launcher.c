/* A stand-in for the drive maker's print launcher: it writes the command line it is handed to
   the file named by FAKE_LS_RECORD (as UTF-32 code points, one per line) and answers with
   FAKE_LS_RESULT (default 0). The drive query answers FAKE_LS_DRIVE (default 1). */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static int env_int(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && *v ? atoi(v) : fallback;
}

#ifndef FAKE_LAUNCHER_NO_DRIVE_QUERY
int haveLSDrive(void) { return env_int("FAKE_LS_DRIVE", 1); }
#endif

int launchPrintOptions(const wchar_t* commandLine) {
  const char* record = getenv("FAKE_LS_RECORD");
  if (record) {
    FILE* f = fopen(record, "w");
    if (f) {
      for (const wchar_t* p = commandLine; *p; ++p) fprintf(f, "%lu\n", (unsigned long)*p);
      fclose(f);
    }
  }
  return env_int("FAKE_LS_RESULT", 0);
}
