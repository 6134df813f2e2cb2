#pragma once

// English text of a cloud-account result code (also its translation key); null for an unknown code.
const char *CloudErrorEnglishText(int code);
int CloudErrorTextCount();
