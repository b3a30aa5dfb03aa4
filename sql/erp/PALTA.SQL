CREATE TABLE [dbo].[PALTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [varchar](10) NOT NULL,
	[TA002] [char](8) NOT NULL,
	[TA003] [char](8) NULL,
	[TA004] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
