/*
 * Checks and changes the editing password, either through the course server when it grades, or
 * against the hash stored in the passwords cursor.
 */
#include "TeacherPassword.h"

#include "CourseSchema.h"
#include "CourseServer.h"
#include "PasswordCheck.h"
#include "TableCursor.h"

using CourseSchema::Password::Value;

TeacherPassword::TeacherPassword(TableCursor &passwords, CourseServer *server)
    : m_passwords(passwords)
    , m_server(server)
{
}

bool TeacherPassword::onServer() const
{
    // A server that does not grade counts as no server, so the local hash is used.
    return m_server && m_server->grades();
}

bool TeacherPassword::open(const QString &typed)
{
    const bool right = verify(typed);
    // Only a wrong password on a server signs out; verify() itself only attempts the sign-in.
    if (!right && onServer())
        m_server->signOutTeacher();
    return right;
}

bool TeacherPassword::verify(const QString &typed)
{
    if (onServer())
        return m_server->signInTeacher(typed);
    return PasswordCheck::matches(m_passwords.value(Value), typed);
}

void TeacherPassword::change(const QString &password)
{
    if (onServer()) {
        m_server->changeTeacherPassword(password);
        return;
    }
    m_passwords.edit();
    m_passwords.setValue(Value, PasswordCheck::hash(password));
    // A failed post stops here: the row stays in edit.
    m_passwords.post();
}
