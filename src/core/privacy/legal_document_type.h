// The two legal texts the user accepts: the privacy policy and the user agreement.
#pragma once

enum class LegalDocumentType {
    privacyPolicy,
    userAgreement,
};
