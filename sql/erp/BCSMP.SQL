CREATE TABLE [dbo].[BCSMP] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MP001] [varchar](20) NOT NULL,
	[MP005] [numeric](20, 6) NULL,
	CONSTRAINT [PK_BCSMP] PRIMARY KEY CLUSTERED ([MP001]) ON [PRIMARY]
) ON [PRIMARY]
GO
