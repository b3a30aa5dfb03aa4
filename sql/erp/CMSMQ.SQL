CREATE TABLE [dbo].[CMSMQ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MQ001] [char](4) NOT NULL,
	[MQ010] [char](1) NULL,
	[MQ012] [char](1) NULL,
	[MQ013] [char](1) NULL,
	[MQ014] [char](1) NULL,
	CONSTRAINT [PK_CMSMQ] PRIMARY KEY CLUSTERED ([MQ001]) ON [PRIMARY]
) ON [PRIMARY]
GO
