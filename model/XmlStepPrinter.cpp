#include "model/XmlStepPrinter.h"

#include <algorithm>
#include <vector>

XmlStepPrinter::XmlStepPrinter(const TiXmlDocument &doc, const char *indent) : m_doc(doc), m_indent(indent)
{
}

// The visits TiXmlDocument::Accept and TiXmlElement::Accept make, in their order, with the node
// to go on from kept between the steps instead of on the stack.
bool XmlStepPrinter::Print(int nodes)
{
    if (m_done)
        return true;
    TiXmlPrinter printer;
    printer.SetIndent(m_indent);
    size_t from = 0;
    if (!m_started) {
        m_started = true;
        m_node = printer.VisitEnter(m_doc) ? m_doc.FirstChild() : nullptr;
        if (!m_node) {
            printer.VisitExit(m_doc);
            m_done = true;
        }
    } else {
        // The new printer enters the elements the walk is inside, which gives it their depth and
        // whether a lone text is printed on its element's line; what that prints is left out.
        std::vector<const TiXmlElement *> inside;
        for (const TiXmlNode *n = m_entering ? m_node->Parent() : m_node; n && n != &m_doc; n = n->Parent())
            inside.push_back(n->ToElement());
        for (auto e = inside.rbegin(); e != inside.rend(); ++e)
            printer.VisitEnter(**e, (*e)->FirstAttribute());
        from = printer.Size();
    }
    for (int left = std::max(nodes, 1); left > 0 && !m_done; --left) {
        const TiXmlElement *e = m_node->ToElement();
        if (!m_entering) {
            printer.VisitExit(*e);
            leave(printer, m_node);
        } else if (!e) {
            m_node->Accept(&printer);
            leave(printer, m_node);
        } else if (printer.VisitEnter(*e, e->FirstAttribute()) && e->FirstChild()) {
            m_node = e->FirstChild();
        } else {
            printer.VisitExit(*e);
            leave(printer, e);
        }
    }
    m_texts.append(QByteArray(printer.CStr() + from, static_cast<int>(printer.Size() - from)));
    return m_done;
}

void XmlStepPrinter::leave(TiXmlPrinter &printer, const TiXmlNode *n)
{
    if (const TiXmlNode *next = n->NextSibling()) {
        m_node = next;
        m_entering = true;
        return;
    }
    const TiXmlNode *parent = n->Parent();
    if (parent == &m_doc || !parent) {
        printer.VisitExit(m_doc);
        m_node = nullptr;
        m_done = true;
        return;
    }
    m_node = parent;
    m_entering = false;
}

QByteArrayList XmlStepPrinter::TakeTexts()
{
    QByteArrayList texts;
    texts.swap(m_texts);
    return texts;
}

QByteArray XmlStepPrinter::Text()
{
    return m_texts.size() == 1 ? m_texts.first() : m_texts.join();
}
