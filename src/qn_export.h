// Export macros of the two shared libraries (hidden visibility by default).
#pragma once
#include <QtGlobal>

#if defined(QN_CORE_LIBRARY)
#define QN_CORE_EXPORT Q_DECL_EXPORT
#else
#define QN_CORE_EXPORT Q_DECL_IMPORT
#endif

#if defined(QN_UI_LIBRARY)
#define QN_UI_EXPORT Q_DECL_EXPORT
#else
#define QN_UI_EXPORT Q_DECL_IMPORT
#endif
