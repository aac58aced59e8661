// Stand-in for the profile service until it lands; the root state shares it through the app scope.
#pragma once

class ApiClient;

class ProfileService
{
public:
    explicit ProfileService(ApiClient *client) : m_client(client) {}
    ApiClient *client() const { return m_client; }

private:
    ApiClient *m_client;
};
