SELECT u.id, COUNT(*) AS total
FROM users u
LEFT JOIN orders o ON o.user_id = u.id
WHERE u.created_at > '2024-01-01' AND u.name LIKE '%a%'
GROUP BY u.id
HAVING COUNT(*) > 1; -- active users
