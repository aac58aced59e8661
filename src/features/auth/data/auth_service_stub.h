// Stand-in for the login service until it lands: the router hands it to the sign-in pages. Replace with the
// real service.
#pragma once

class ApiClient;

class AuthService
{
public:
    explicit AuthService(ApiClient *client) : m_client(client) {}
    ApiClient *client() const { return m_client; }

private:
    ApiClient *m_client;
};
