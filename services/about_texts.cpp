/*
 * Hands the about box's captions and version texts to the language layer, English first and
 * Serbian second.
 */
#include "services/about_texts.h"

#include "platform/lang/lang.h"

void RegisterAboutTexts() {
  // The static's initializer runs on the first call only, which makes repeated calls harmless.
  static const bool registered = [] {
    // Captions are keyed by the object names the about box gives its widgets, so both sides must
    // change together.
    const QString form = QString::fromLatin1(abouttext::kForm);
    lang::RegisterCaptions(form, {{abouttext::kForm, "About", "O programu"},
                                  {"Label2", "version", "verzija"},
                                  {"Label4", "prerelease", "probna verzija"},
                                  {"Label3", "© Mirefold Software. All rights reserved.",
                                   "© Mirefold Software. Sva prava zadržana."},
                                  {"Button1", "&OK", "&U redu"}});
    lang::RegisterTexts(form, {{abouttext::IDS_0, "Can't get file version information for ",
                                "Nije moguće pročitati podatke o verziji datoteke "},
                               {abouttext::IDS_2, "(build %d)", "(izdanje %d)"}});
    return true;
  }();
  (void)registered;
}
