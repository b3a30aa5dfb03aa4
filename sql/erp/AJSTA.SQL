CREATE TABLE [dbo].[AJSTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [varchar](20) NOT NULL,
	CONSTRAINT [PK_AJSTA] PRIMARY KEY CLUSTERED ([TA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
