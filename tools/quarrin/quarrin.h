#pragma once
// The report-printing library "Quarrin.dll" (libQuarrin.so): its one entry, CommPrn.
//
// A program loads the library by file name, resolves "CommPrn", calls it and may free the
// library right after: CommPrn finishes all of its work, every window it opens included,
// before it returns, and leaves nothing behind that refers to the library's code.
//
// The ABI. CommPrn has C linkage and the platform's default calling convention. Caller and
// library share one C++ runtime and one platform library (libvplatform.so): the two data sets
// and the application object are handed over as the objects themselves.
//
//   int CommPrn(int kind, plat::Application *app, const char *text, const char *templateName,
//               int number, plat::DataList *first, plat::DataList *second,
//               void *, void *, void *, void *, void *, void *, void *, void *);
//
//   kind          0: design the template in the designer dialog "报表设计 - <template>";
//                 1: print preview; 2: print dialog, then print; 3: export to a PDF file
//                 chosen in a file dialog. Any other kind raises an error.
//   app           the caller's application object: its main window is the parent of the
//                 library's windows. May be null.
//   text          UTF-8, zero-terminated (null counts as empty): a line printed under the
//                 title; empty or "0" prints none.
//   templateName  UTF-8, zero-terminated: the template, stored in table xtprnreport (row
//                 RptName = the name, the template in RptTemplate) on the data sets'
//                 connection, so every workstation shares it. Printed or designed with: the
//                 stored template; else the one stored under the report's base name (the name
//                 without its last two characters); else the default given in further1; else
//                 every field of the data sets. Designing stores it under the name. A name
//                 that is empty, longer than 50 characters, or holds "/", "\", ".." or a
//                 control character raises an error.
//   number        copies preset in the print dialog (kind 2) when greater than 0; 0 leaves the
//                 dialog's own setting.
//   first         the data set whose current row fills the page header (may be null).
//   second        the data set whose rows fill the table, in order (may be null).
//   further1      const char *, UTF-8, zero-terminated, or null: the caller's default
//                 template, in the JSON format of report_template.h (fields, captions,
//                 widths), for a report whose template was never designed.
//   7 x void *    reserved; pass null.
//
//   Result: 1 when the work was done (template saved, report printed or exported, preview
//   shown), 0 when the user cancelled a dialog of the library.
//
//   Errors (a template table that cannot be read or written, a malformed template, a template
//   naming a field that the data set lacks, a refused name or kind) are raised as C++
//   exceptions of type plat::Error. The exception object is made by the library's code:
//   take its message before freeing the library and raise a copy of your own after.
//
// User-interface thread only. Data sets are read, never changed (their current rows included).
//
// The second entry, PrnLabels, prints labels: one label per chosen row of a data set, several
// to an A4 page, each with lines of text and a bar code drawn as vector shapes (label_sheet.h).
//
//   int PrnLabels(plat::Application *app, const char *user, const char *labelTemplate,
//                 plat::DataList *rows, const int *rowNumbers, int rowCount, void *, void *);
//
//   app           as for CommPrn.
//   user          UTF-8, zero-terminated: the user whose label size and cutting lines are
//                 remembered (per label template title).
//   labelTemplate UTF-8 JSON, zero-terminated: what a label shows (label_sheet.h).
//   rows          the data set; rowNumbers its rows (as DataList numbers them), rowCount many.
//   2 x void *    reserved; pass null.
//
//   Every bar code is made first: one that cannot be drawn raises plat::Error naming each such
//   label, before any window opens. Then the label dialog asks for the size and the way out
//   (preview, print dialog, PDF file). Result: 1 when done, 0 when the user cancelled.

#include "platform/application.h"
#include "platform/data_list.h"

#if defined(QUARRIN_BUILD)
#define QUARRIN_EXPORT __attribute__((visibility("default")))
#else
#define QUARRIN_EXPORT
#endif

extern "C" {

using CommPrnFunction = int (*)(int kind, plat::Application *app, const char *text, const char *templateName,
                                int number, plat::DataList *first, plat::DataList *second, void *further1,
                                void *further2, void *further3, void *further4, void *further5, void *further6,
                                void *further7, void *further8);

using PrnLabelsFunction = int (*)(plat::Application *app, const char *user, const char *labelTemplate,
                                  plat::DataList *rows, const int *rowNumbers, int rowCount, void *reserved1,
                                  void *reserved2);

QUARRIN_EXPORT int PrnLabels(plat::Application *app, const char *user, const char *labelTemplate, plat::DataList *rows,
                             const int *rowNumbers, int rowCount, void *reserved1, void *reserved2);

QUARRIN_EXPORT int CommPrn(int kind, plat::Application *app, const char *text, const char *templateName,
                           int number, plat::DataList *first, plat::DataList *second, void *further1,
                           void *further2, void *further3, void *further4, void *further5, void *further6,
                           void *further7, void *further8);
}
