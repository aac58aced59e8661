// Hands the legal texts to the screens below this area that show them: the consent page's preview.
#pragma once

void registerLegalViews();
