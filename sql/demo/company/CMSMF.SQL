/* 幣別: the decimals of unit prices, amounts, unit costs and cost amounts */
INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006,MF300,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('NTD','新台幣','2','0','2','0','TWD','DEMO','ADMIN','{TODAY}',1),
       ('USD','美金','4','2','4','2','USD','DEMO','ADMIN','{TODAY}',1)
GO
