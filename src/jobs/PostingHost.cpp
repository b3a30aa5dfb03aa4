/*
 * Keeps the registered host in one plain pointer that owns nothing: a host must outlive its
 * registration, and a later registration replaces it.
 */
#include "jobs/PostingHost.h"

#include "core/Messages.h"

using namespace Qt::StringLiterals;

namespace {
PostingHost *g_host = nullptr;
}

PostingHost::~PostingHost() = default;

PostingHost *postingHost()
{
    return g_host;
}

void RegisterPostingHost(PostingHost *xHost)
{
    g_host = xHost;
}

QString PostingNotAvailableText()
{
    return LangText(
        u"過帳功能尚未提供,無法確認!"_s, u"Posting is not available: the document cannot be confirmed."_s);
}
