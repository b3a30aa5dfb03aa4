/* 使用者: the demo user ADMIN, the cashier of the demo's bills */
INSERT INTO ADMMF (MF001,MF002,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('ADMIN','系統管理員','DEMO','ADMIN','{TODAY}',1)
GO
